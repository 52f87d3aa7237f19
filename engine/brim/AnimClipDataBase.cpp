/*
 * Turns one Lua table into a set of linked animation records. Both load and loadText clear the old
 * records, run the Lua source and go through readRoot to reflect, which fills the vectors and then
 * calls link. Linking stores plain pointers between elements of tags, files, clips and
 * transitions, so those vectors must not be resized once link has run. Clips hold animation data
 * from linking on, and unload has to give it back before the clips are destroyed.
 */
#include "engine/brim/AnimClipDataBase.h"

#include "engine/core/log/Log.h"
#include "engine/reflection/ReadLua.h"

namespace Kesto::BrimCpu {

KESTO_DEFINE_CLASS_DESC(AnimClipDataBase, "Kesto::BrimCpu::AnimClipDataBase", nullptr)

namespace {
// The initializer runs during static initialization for its side effect, the registration; the
// bool only gives it something to initialize.
[[maybe_unused]] const bool s_registered = [] {
    ClassesSet& set = ClassesSet::staticDefault();
    for (Reflective::ClassDesc* desc :
         {&AnimTag::classDesc(), &AnimElement::classDesc(), &AnimLoop::classDesc(), &AnimClip::classDesc(),
          &AnimFile::classDesc(), &AnimTagRef::classDesc(), &AnimClipRef::classDesc(), &AnimFileRef::classDesc(),
          &AnimFromRange::classDesc(), &AnimToTime::classDesc(), &AnimBlend::classDesc(),
          &AnimTransition::classDesc(), &AnimClipDataBase::classDesc()})
        set.registerClass(desc);
    return true;
}();

constexpr const char* kRootKey = "animClips";
} // namespace

AnimClipDataBase::AnimClipDataBase(const char* path) { setPath(path); }

// The animation data is given back by unload, which the owner runs first.
AnimClipDataBase::~AnimClipDataBase() = default;

// Keeps m_path, so load can read the same file again. The map is emptied along with the clips
// because it points into them.
void AnimClipDataBase::clearRecords() {
    // A second read starts from nothing: the data the clips hold goes back first.
    unload();
    tags.clear();
    files.clear();
    clips.clear();
    transitions.clear();
    defaultClip = AnimClipRef();
    skeletonPath.clear();
    m_clipMap.clear();
}

// endObject is called whether or not beginObject succeeds. On success the records are already
// linked on return, since reflect ends with link.
bool AnimClipDataBase::readRoot(ReadLua& reader, const char* source) {
    if (!reader.beginObject(this, &classDesc(), kRootKey, nullptr)) {
        reader.endObject(kRootKey);
        logMessage("Animation clips %s: no \"%s\" table; no clip is known\n", source, kRootKey);
        return false;
    }
    reflect(reader);
    reader.endObject(kRootKey);
    return true;
}

void AnimClipDataBase::load() {
    clearRecords();
    ReadLua reader;
    reader.setClassesSet(nullptr);
    // Wipes a failure left by an earlier read; below, a failed run or a missing root table sets it
    // again.
    setState(kResourceStateNone);
    if (!reader.loadFile(m_path.c_str())) {
        logMessage("Animation clips %s: %s; no clip is known\n", m_path.c_str(), reader.errorLine().c_str());
        setState(kResourceStateFailed);
    } else if (!readRoot(reader, m_path.c_str())) {
        setState(kResourceStateFailed);
    }
    reader.close();
}

// Unlike load, this reports through its result and does not set the resource state.
bool AnimClipDataBase::loadText(const char* text, size_t length, const char* chunkName) {
    clearRecords();
    const char* source = chunkName ? chunkName : "(text)";
    ReadLua reader;
    reader.setClassesSet(nullptr);
    bool ok = reader.loadBuffer(text, length, chunkName);
    if (!ok) {
        logMessage("Animation clips %s: %s; no clip is known\n", source, reader.errorLine().c_str());
    } else {
        ok = readRoot(reader, source);
    }
    reader.close();
    return ok;
}

void AnimClipDataBase::unload() {
    // Every clip, also one whose name a later clip took in the map.
    for (AnimClip& clip : clips) clip.releaseData();
}

void AnimClipDataBase::reflect(ReflectiveFunctor& f) {
    reflectVectorField(f, tags, "tags");
    reflectVectorField(f, files, "files");
    reflectVectorField(f, clips, "clips");
    reflectObject(f, defaultClip, "defaultClip");
    f.reflect(&skeletonPath, "skeletonPath", nullptr);
    if (f.isReading()) {
        for (char& c : skeletonPath) c = c == '\\' ? '/' : c;
        const std::string given = skeletonPath;
        // The check runs on a copy because normalizeDataPath lower-cases its argument and empties
        // it on refusal. An accepted path thus keeps its letter case.
        std::string folded = skeletonPath;
        if (!normalizeDataPath(folded)) {
            logMessage("Animation clips %s: skeleton \"%s\" leads out of the resource root; refused\n", m_path.c_str(),
                       given.c_str());
            skeletonPath.clear();
        }
    }
    reflectVectorField(f, transitions, "transitions");
    // Has to come last: link takes addresses of vector elements, and reading further records could
    // move them.
    if (f.isReading()) link();
}

AnimTag* AnimClipDataBase::findTag(uint32_t nameHash) {
    for (AnimTag& tag : tags)
        if (tag.nameHash == nameHash) return &tag;
    return nullptr;
}

AnimClip* AnimClipDataBase::findClip(uint32_t nameHash) const {
    const auto it = m_clipMap.find(nameHash);
    return it == m_clipMap.end() ? nullptr : it->second;
}

// A tag is in a cycle when walking up from it returns to it. With A under B, B under A and C under
// A, the walks from A and B come back, while the one from C circles between A and B until the step
// limit ends it, so C keeps its parent.
void AnimClipDataBase::breakParentCycles() {
    const size_t n = tags.size();
    std::vector<AnimTag*> looped;
    for (AnimTag& tag : tags) {
        const AnimTag* p = tag.parentTag;
        for (size_t steps = 0; p && p != &tag && steps < n; ++steps) p = p->parentTag;
        if (p == &tag) looped.push_back(&tag);
    }
    // Cut only after every tag was tested: dropping A's parent at once would make B look like a
    // plain child, and the result would depend on tag order.
    for (AnimTag* tag : looped) {
        logMessage("Animation clips %s: tag \"%s\" is its own ancestor; its parent \"%s\" is dropped\n", m_path.c_str(),
                   tag->name.c_str(), tag->parent.c_str());
        tag->parentTag = nullptr;
    }
}

// The order matters. Parents are set and cycles cut before addTransition descends the forest, and
// each tag knows its clip before resolve counts references on it. Counts and lists are reset
// first, so that linking again does not add to old values.
void AnimClipDataBase::link() {
    for (AnimTag& tag : tags) {
        tag.parentTag = tag.parentHash ? findTag(tag.parentHash) : nullptr;
        tag.clip = nullptr;
        tag.file = nullptr;
    }
    breakParentCycles();
    for (AnimFile& file : files) {
        file.tag = findTag(file.name);
        if (file.tag) file.tag->file = &file;
        file.useCount = 0;
    }
    for (AnimClip& clip : clips) {
        clip.transitions.clear();
        clip.file.tag = nullptr;
        clip.tag = findTag(clip.name);
        if (clip.tag) clip.tag->clip = &clip;
        clip.refCount = 0;
    }
    m_clipMap.clear();
    for (AnimClip& clip : clips) m_clipMap[clip.name] = &clip;

    // Resolves a reference and counts it on the clip it reaches.
    const auto resolve = [this](AnimTagRef& ref) {
        ref.tag = findTag(ref.refHash);
        if (ref.tag && ref.tag->clip) ++ref.tag->clip->refCount;
        return ref.tag;
    };
    resolve(defaultClip);
    for (AnimClip& clip : clips) {
        AnimFile* bound = nullptr;
        for (AnimFile& file : files) {
            if (file.name == clip.file.refHash) {
                bound = &file;
                break;
            }
        }
        AnimClip::bindFile(&clip, bound);
        if (clip.loop.type == AnimLoop::kChain) resolve(clip.loop.next);
    }
    // Runs in database order, so each clip's list keeps that order; AnimLayer::transitionTo relies
    // on it when it searches from the back.
    for (AnimTransition& transition : transitions) {
        for (AnimTagRef& from : transition.from)
            if (AnimTag* tag = resolve(from)) addTransition(tag, &transition);
        for (AnimTagRef& to : transition.to) resolve(to);
        if (transition.blend.type == AnimBlend::kThroughClip) resolve(transition.blend.transitionAnim);
    }
}

// Recurses down the forest by scanning all tags for children, and ends only because link has cut
// parent cycles. A rule leaving tag A thus also reaches the clips of its child B and B's child C.
void AnimClipDataBase::addTransition(AnimTag* tag, AnimTransition* transition) {
    if (!tag) return;
    if (tag->clip) tag->clip->transitions.push_back(transition);
    for (AnimTag& child : tags)
        if (child.parentTag == tag) addTransition(&child, transition);
}

} // namespace Kesto::BrimCpu
