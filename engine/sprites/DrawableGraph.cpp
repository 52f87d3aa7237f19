#include "engine/sprites/DrawableGraph.h"

#include "engine/core/log/Log.h"
#include "engine/sprites/Drawable.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace Kesto {

namespace {

// The drawables reachable from a list, numbered, with their strongly connected components: a part
// leads back to its container exactly when both lie in one component. Cutting a part may split its
// container's component, which is then worked out again before its next question.
class ReferenceGraph {
public:
    explicit ReferenceGraph(const std::vector<Drawable*>& roots) {
        for (Drawable* root : roots) {
            if (!root || idOf(root) >= 0) continue;
            const int32_t start = add(root);
            for (size_t i = static_cast<size_t>(start); i < m_nodes.size(); ++i) {
                Drawable* d = m_nodes[i];
                const int32_t count = d->getPartCount();
                for (int32_t k = 0; k < count; ++k) {
                    Drawable* part = d->getPart(k);
                    if (part && idOf(part) < 0) add(part);
                }
            }
        }
        std::vector<int32_t> all(m_nodes.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int32_t>(i);
        findComponents(all);
    }

    // Whether the drawable was reachable from the list.
    bool knows(const Drawable* d) const { return idOf(d) >= 0; }

    bool leadsBack(Drawable* container, Drawable* part) {
        const int32_t c = idOf(container), p = idOf(part);
        int32_t component = m_component[static_cast<size_t>(c)];
        if (m_stale[static_cast<size_t>(component)]) {
            const std::vector<int32_t> members = m_members[static_cast<size_t>(component)];
            findComponents(members);
            component = m_component[static_cast<size_t>(c)];
        }
        if (part != container && m_component[static_cast<size_t>(p)] != component) return false;
        // The caller cuts the part: the component may come apart.
        m_stale[static_cast<size_t>(component)] = true;
        return true;
    }

    // Cuts, bottom up, every part whose own nesting reaches the limit.
    void limitNesting() {
        constexpr int32_t kUnseen = 0, kOpen = -1;
        std::vector<int32_t> height(m_nodes.size(), kUnseen);
        std::vector<std::pair<int32_t, int32_t>> stack; // node, next part to visit
        for (size_t root = 0; root < m_nodes.size(); ++root) {
            if (height[root] != kUnseen) continue;
            height[root] = kOpen;
            stack.emplace_back(static_cast<int32_t>(root), 0);
            while (!stack.empty()) {
                auto& [node, next] = stack.back();
                Drawable* d = m_nodes[static_cast<size_t>(node)];
                if (next < d->getPartCount()) {
                    Drawable* part = d->getPart(next++);
                    const int32_t p = part ? idOf(part) : -1;
                    if (p >= 0 && height[static_cast<size_t>(p)] == kUnseen) {
                        height[static_cast<size_t>(p)] = kOpen;
                        stack.emplace_back(p, 0);
                    }
                    continue;
                }
                height[static_cast<size_t>(node)] = heightOf(d, height);
                stack.pop_back();
            }
        }
    }

private:
    int32_t idOf(const Drawable* d) const {
        const auto it = m_ids.find(d);
        return it == m_ids.end() ? -1 : it->second;
    }

    int32_t add(Drawable* d) {
        const auto id = static_cast<int32_t>(m_nodes.size());
        m_nodes.push_back(d);
        m_ids.emplace(d, id);
        m_component.push_back(-1);
        return id;
    }

    // The height of a drawable whose parts are all done, once its parts that reach the limit are
    // cut. A part still open lies on a cycle left uncut and counts for nothing.
    int32_t heightOf(Drawable* d, const std::vector<int32_t>& height) {
        int32_t own = 1;
        const int32_t count = d->getPartCount();
        for (int32_t k = 0; k < count; ++k) {
            Drawable* part = d->getPart(k);
            const int32_t p = part ? idOf(part) : -1;
            const int32_t below = p >= 0 ? std::max(height[static_cast<size_t>(p)], 0) : 0;
            if (below >= kMaxDrawableNesting && d->dropPart(k)) {
                printText(
                    "Drawable \"%s\": part %d (\"%s\") nests drawables more than %d deep; the part shows "
                    "nothing\n",
                    d->getName().c_str(), k, part->getName().c_str(), kMaxDrawableNesting);
                continue;
            }
            own = std::max(own, below + 1);
        }
        return own;
    }

    // Tarjan's components of the given nodes, edges leaving them left out, without recursion.
    void findComponents(const std::vector<int32_t>& nodes) {
        for (int32_t n : nodes) m_component[static_cast<size_t>(n)] = -2; // to be found
        std::unordered_map<int32_t, std::pair<int32_t, int32_t>> order;   // node: index, lowest reachable
        std::vector<int32_t> open;                                        // nodes without a component yet
        std::vector<std::pair<int32_t, int32_t>> calls;                   // node, next part
        int32_t counter = 0;
        for (int32_t start : nodes) {
            if (order.count(start)) continue;
            order[start] = {counter, counter};
            ++counter;
            open.push_back(start);
            calls.emplace_back(start, 0);
            while (!calls.empty()) {
                const int32_t node = calls.back().first;
                Drawable* d = m_nodes[static_cast<size_t>(node)];
                int32_t& next = calls.back().second;
                if (next < d->getPartCount()) {
                    Drawable* part = d->getPart(next++);
                    const int32_t p = part ? idOf(part) : -1;
                    if (p < 0 || m_component[static_cast<size_t>(p)] != -2) continue;
                    const auto seen = order.find(p);
                    if (seen == order.end()) {
                        order[p] = {counter, counter};
                        ++counter;
                        open.push_back(p);
                        calls.emplace_back(p, 0);
                    } else {
                        auto& low = order[node].second;
                        low = std::min(low, seen->second.first);
                    }
                    continue;
                }
                const auto [index, low] = order[node];
                calls.pop_back();
                if (!calls.empty()) {
                    auto& parentLow = order[calls.back().first].second;
                    parentLow = std::min(parentLow, low);
                }
                if (low != index) continue;
                const auto component = static_cast<int32_t>(m_members.size());
                m_members.emplace_back();
                m_stale.push_back(false);
                int32_t member;
                do {
                    member = open.back();
                    open.pop_back();
                    m_component[static_cast<size_t>(member)] = component;
                    m_members.back().push_back(member);
                } while (member != node);
            }
        }
    }

    std::vector<Drawable*> m_nodes;
    std::unordered_map<const Drawable*, int32_t> m_ids;
    std::vector<int32_t> m_component;            // per node
    std::vector<std::vector<int32_t>> m_members; // per component
    std::vector<bool> m_stale;                   // per component: a part of it was cut since
};

thread_local ReferenceGraph* t_graph = nullptr;

} // namespace

bool partLeadsBack(Drawable* container, Drawable* part) {
    if (!container || !part) return false;
    if (t_graph && t_graph->knows(container) && t_graph->knows(part)) return t_graph->leadsBack(container, part);
    return drawableLeadsTo(part, container);
}

void finishDrawableReferences(const std::vector<Drawable*>& drawables) {
    ReferenceGraph graph(drawables);
    ReferenceGraph* const saved = t_graph;
    t_graph = &graph;
    for (Drawable* d : drawables)
        if (d) d->finishReferences();
    t_graph = saved;
    graph.limitNesting();
}

} // namespace Kesto
