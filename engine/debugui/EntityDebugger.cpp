#include "engine/debugui/EntityDebugger.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Component.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Kesto {

EntityDebugger::EntityDebugger(World* world) : m_world(world) {
    m_filter = m_world->getFilterMgr().createTrackingFilter("Entity debugger");
    m_filter->onRemoved = [this](Entity* entity, const EntityFilter::CallbackInfos&) {
        auto it = std::find_if(m_labels.begin(), m_labels.end(), [&](const Label& l) { return l.entity == entity; });
        if (it != m_labels.end()) {
            *it = std::move(m_labels.back());
            m_labels.pop_back();
        }
        if (m_selection == entity) m_selection = nullptr;
    };
}

std::unique_ptr<DebugEntitySystem::Windows> EntityDebugger::create(World* world) {
    return std::make_unique<EntityDebugger>(world);
}

EntityDebugger::~EntityDebugger() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
}

void EntityDebugger::restart() {
    m_labels.clear();
    m_counter = 0;
    m_selection = nullptr;
}

void EntityDebugger::update() {
    for (Entity* entity : m_filter->getJustAdded().items()) {
        Label label;
        label.entity = entity;
        label.number = m_counter++;
        const char* gdName = entity->getGDHash() ? lookupHashedName(entity->getGDHash()) : nullptr;
        char text[512];
        if (gdName && entity->getGD()) std::snprintf(text, sizeof text, "%s %i", gdName, static_cast<int>(label.number));
        else std::snprintf(text, sizeof text, "Entity %i", static_cast<int>(label.number));
        label.text = text;
        m_labels.push_back(std::move(label));
    }
    m_filter->getJustAdded().clear();
    m_filter->getJustRemoved().clear();
    if (open && ImGui::GetCurrentContext()) draw();
}

void EntityDebugger::setComponentFilter(uint32_t typeId, bool on) {
    auto it = std::find(m_componentFilter.begin(), m_componentFilter.end(), typeId);
    if (on && it == m_componentFilter.end()) m_componentFilter.push_back(typeId);
    if (!on && it != m_componentFilter.end()) m_componentFilter.erase(it);
}

void EntityDebugger::setTagFilter(uint32_t tag, bool on) {
    if (tag >= 64) return;
    if (on) m_tagFilter |= 1ull << tag;
    else m_tagFilter &= ~(1ull << tag);
}

void EntityDebugger::setNameFilter(const char* text) { std::snprintf(m_nameFilter, sizeof m_nameFilter, "%s", text ? text : ""); }

bool EntityDebugger::passesFilters(const Label& label) const {
    if (!label.entity) return false;
    for (uint32_t typeId : m_componentFilter) {
        if (!label.entity->getComponent(typeId)) return false;
    }
    if ((label.entity->getTags() & m_tagFilter) != m_tagFilter) return false;
    if (m_nameFilter[0]) {
        ImGuiTextFilter filter(m_nameFilter);
        if (!filter.PassFilter(label.text.c_str())) return false;
    }
    return true;
}

bool EntityDebugger::isValidNewName(const char* name, std::string& message) {
    if (!name || !*name) {
        message = "The name is empty.";
        return false;
    }
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7f) {
            message = "The name holds a control character.";
            return false;
        }
        if (c == '/' || c == '\\') {
            message = "The name holds a path separator ('/' or '\\').";
            return false;
        }
    }
    if (std::strstr(name, "..")) {
        message = "The name holds \"..\".";
        return false;
    }
    message.clear();
    return true;
}

void EntityDebugger::draw() {
    ImGui::SetNextWindowSize(ImVec2(420, 360), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Entity list", &open)) {
        ImGui::InputText("Name filter", m_nameFilter, sizeof m_nameFilter);
        if (ImGui::TreeNode("Components")) {
            const ComponentRegistry& registry = m_world->getComponentRegistry();
            for (uint32_t id = 0; id < registry.size(); ++id) {
                if (!registry.isRegistered(id)) continue;
                const char* name = registry.findNameByTypeId(id);
                if (!name) continue;
                bool on = std::find(m_componentFilter.begin(), m_componentFilter.end(), id) != m_componentFilter.end();
                if (ImGui::Checkbox(name, &on)) setComponentFilter(id, on);
            }
            ImGui::TreePop();
        }
        if (TagsManager* tags = m_world->getTagsManager(); tags && ImGui::TreeNode("Tags")) {
            for (uint32_t tag = 0; tag < 64; ++tag) {
                const char* name = tags->getTagName(tag);
                if (!name) continue;
                bool on = (m_tagFilter >> tag) & 1u;
                if (ImGui::Checkbox(name, &on)) setTagFilter(tag, on);
            }
            ImGui::TreePop();
        }
        ImGui::Separator();
        ImGui::BeginChild("entities", ImVec2(0, 140), true);
        for (const Label& label : m_labels) {
            if (!passesFilters(label)) continue;
            ImGui::PushID(label.entity);
            if (ImGui::Selectable(label.text.c_str(), m_selection == label.entity)) m_selection = label.entity;
            ImGui::PopID();
        }
        ImGui::EndChild();
        if (m_selection) drawInspector(m_selection);
    }
    ImGui::End();
}

void EntityDebugger::drawInspector(Entity* entity) {
    ImGui::Separator();
    const char* gdName = entity->getGDHash() ? lookupHashedName(entity->getGDHash()) : nullptr;
    ImGui::Text("GD : %s", gdName ? gdName : "-");
    std::string layers;
    for (uint32_t hash : entity->getLDs()) {
        const char* name = lookupHashedName(hash);
        if (!layers.empty()) layers += ", ";
        layers += name ? name : "?";
    }
    ImGui::Text("LDs : %s", layers.c_str());
    std::string tagText;
    TagsManager* tags = m_world->getTagsManager();
    for (uint32_t tag = 0; tag < 64; ++tag) {
        if (!entity->hasTag(tag)) continue;
        const char* name = tags ? tags->getTagName(tag) : nullptr;
        if (!tagText.empty()) tagText += ", ";
        tagText += name ? name : std::to_string(tag);
    }
    ImGui::Text("Tags : %s", tagText.c_str());
    for (const Entity::ComponentPair& pair : entity->getComponents()) {
        if (pair.second) ImGui::BulletText("%s", pair.second->getName());
    }
}

} // namespace Kesto
