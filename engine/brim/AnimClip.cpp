/*
 * Reads and writes the animation records through one reflect method per type, and ties clips to
 * the files that hold their key data. Names are hashed as they are read, and references are stored
 * as hashes. bindFile then joins a clip to its file, loads the data and sets the frame time. Frame
 * count and length build on that, so for a clip without a stored end frame they depend on the
 * binding having been made.
 */
#include "engine/brim/AnimClip.h"

#include "engine/brim/AnimClipDataBase.h"
#include "engine/brim/CompressedClip.h"
#include "engine/brim/Skeleton.h"
#include "engine/core/log/Log.h"

namespace Kesto::BrimCpu {

KESTO_DEFINE_CLASS_DESC(AnimTag, "Kesto::BrimCpu::AnimTag", nullptr)
KESTO_DEFINE_CLASS_DESC(AnimElement, "Kesto::BrimCpu::AnimElement", nullptr)
KESTO_DEFINE_CLASS_DESC(AnimLoop, "Kesto::BrimCpu::AnimLoop", nullptr)
KESTO_DEFINE_CLASS_DESC(AnimClip, "Kesto::BrimCpu::AnimClip", nullptr)
KESTO_DEFINE_CLASS_DESC(AnimFile, "Kesto::BrimCpu::AnimFile", nullptr)
KESTO_DEFINE_CLASS_DESC(AnimTagRef, "Kesto::BrimCpu::AnimTagRef", nullptr)
KESTO_DEFINE_CLASS_DESC(AnimClipRef, "Kesto::BrimCpu::AnimClipRef", &AnimTagRef::classDesc())
KESTO_DEFINE_CLASS_DESC(AnimFileRef, "Kesto::BrimCpu::AnimFileRef", nullptr)
KESTO_DEFINE_CLASS_DESC(AnimFromRange, "Kesto::BrimCpu::AnimFromRange", nullptr)
KESTO_DEFINE_CLASS_DESC(AnimToTime, "Kesto::BrimCpu::AnimToTime", nullptr)
KESTO_DEFINE_CLASS_DESC(AnimBlend, "Kesto::BrimCpu::AnimBlend", nullptr)
KESTO_DEFINE_CLASS_DESC(AnimTransition, "Kesto::BrimCpu::AnimTransition", nullptr)

namespace {

// A fixed array of floats: at most n numbers are read, missing ones keep their values.
void reflectFloats(ReflectiveFunctor& f, float* values, int32_t n, const char* key) {
    // Two numbers read for an array of 4 set the first two, and six are cut to 4; writing puts out
    // all n.
    const int32_t present = f.beginVector(values, n, key, nullptr);
    const int32_t count = f.isReading() ? (present < n ? present : n) : n;
    for (int32_t i = 0; i < count; ++i) {
        f.setIndex(i, key, &values[i]);
        f.reflect(&values[i], nullptr, nullptr);
        f.endElement();
    }
    f.endVector(key);
}

// A text field whose hash is kept beside it.
void reflectNamed(ReflectiveFunctor& f, std::string& text, uint32_t& hash, const char* key) {
    f.reflect(&text, key, nullptr);
    if (!f.isReading()) return;
    hash = djb2Hash(text.c_str());
    // A hash of 0 stands for no name, as in getTagName, so it is not registered.
    if (hash) registerHashedName(hash, text.c_str());
}

} // namespace

void AnimTag::reflect(ReflectiveFunctor& f) {
    reflectNamed(f, name, nameHash, "name");
    reflectNamed(f, parent, parentHash, "parent");
}

// Stores the hash alone, as a pointer would mean nothing in a later run. The link has to be made
// again after reading, as bindFile does for a clip's file.
void AnimTagRef::reflect(ReflectiveFunctor& f) { f.reflect(&refHash, "refHash", nullptr); }

AnimClip* AnimClipRef::getClip() const { return tag ? tag->clip : nullptr; }

void AnimLoop::reflect(ReflectiveFunctor& f) {
    // The type has to come first, because its value decides which of the fields below are read or
    // written.
    f.reflect(&type, "type", nullptr);
    if (type == kLoop) {
        f.reflect(&loopTimeValue, "loopTimeValue", nullptr);
        f.reflect(&loopMoment, "loopMoment", nullptr);
    } else if (type == kChain) {
        reflectObject(f, next, "next");
    }
}

// Refuses a path that starts with a slash or has a part that is exactly two dots, and empties it.
// "anim/../walk" is refused even though it would stay inside the root, while "a..b/walk" passes
// because that part is four characters long. An empty path is accepted.
bool normalizeDataPath(std::string& path) {
    for (char& c : path) c = foldPathChar(c);
    if (path.empty()) return true;
    bool outside = path[0] == '/';
    size_t start = 0;
    while (!outside && start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        outside = end - start == 2 && path.compare(start, 2, "..") == 0;
        start = end + 1;
    }
    // A zero character would cut the path short at c_str(), so the name that gets loaded would
    // differ from the one checked here.
    if (path.find('\0') != std::string::npos) outside = true;
    if (outside) path.clear();
    return !outside;
}

void AnimFile::reflect(ReflectiveFunctor& f) {
    f.reflect(&name, "name", nullptr);
    f.reflect(&path, "path", nullptr);
    if (f.isReading()) {
        // Copied first because a refused path is emptied, and the log line needs the original
        // text.
        const std::string given = path;
        if (!normalizeDataPath(path)) logMessage("Animation file \"%s\" leads out of the resource root; refused\n", given.c_str());
    }
    // Read into a local so that a 0 never reaches fps, by which bindFile divides.
    uint16_t read = fps;
    f.reflect(&read, "fps", nullptr);
    if (f.isReading() && read == 0) {
        logMessage("Animation file \"%s\": fps 0 is refused; %u is kept\n", path.c_str(), unsigned(fps));
    } else {
        fps = read;
    }
}

void AnimClip::reflect(ReflectiveFunctor& f) {
    f.reflect(&name, "name", nullptr);
    reflectObject(f, file, "file");
    f.reflect(&frameState, "frameState", nullptr);
    f.reflect(&frameEnd, "frameEnd", nullptr);
    reflectObject(f, loop, "loop");
    f.reflect(&playRate, "playRate", nullptr);
    reflectFloats(f, rotation, 4, "rotation");
    reflectFloats(f, scale, 3, "scale");
    reflectFloats(f, translation, 3, "translation");
}

// Undoes the useAndLoad of bindFile; clearing the pointer makes a second call do nothing.
void AnimClip::releaseData() {
    if (!animData) return;
    Resource::release(animData);
    Resource::unuse(animData);
    animData = nullptr;
}

// Passing no file unbinds the clip. The old file's count is lowered before file.tag is
// overwritten, as the tag is the way to reach it; binding the same file again takes the count from
// 1 to 0 and back to 1.
void AnimClip::bindFile(AnimClip* clip, AnimFile* boundFile) {
    if (!clip) return;
    if (clip->file.tag && clip->file.tag->file) --clip->file.tag->file->useCount;
    clip->file.refHash = boundFile ? boundFile->name : 0u;
    clip->file.tag = boundFile ? boundFile->tag : nullptr;
    clip->releaseData();
    if (!boundFile) return;
    ++boundFile->useCount;
    if (!boundFile->path.empty()) clip->animData = AnimDataResH::getResourceMgr()->useAndLoad(boundFile->path.c_str());
    clip->frameTime = 1.0f / float(boundFile->fps);
}

int32_t AnimClip::getFrameCount() const {
    // A stored end frame of 0 or more wins over the data; a negative one asks for the count to be
    // worked out below.
    if (frameEnd >= 0) return frameEnd;
    if (animData && animData->getData() && animData->getDataSize() >= 8) {
        const float duration = Brim::clipF32(animData->getData(), Brim::ClipLayout::kDurationAt);
        // At 32 frames per second frameTime is 0.03125, so a duration of 2 with frameState 0 gives
        // 64 - 0 + 1 = 65.
        const float frames = duration / frameTime - float(frameState) + 1.0f;
        // A value past the integers (a huge or broken duration) counts as no frame.
        if (!(frames > -2147483648.0f && frames < 2147483648.0f)) return 0;
        // The cast is defined for any value that gets here. A NaN, as from 0 divided by 0, fails
        // both comparisons and has already left as 0.
        return int32_t(frames);
    }
    return frameEnd;
}

float AnimClip::getLength() const { return frameTime * float(getFrameCount() - frameState); }

bool AnimClip::hasData() const {
    return file.tag && file.tag->file && animData && animData->getData();
}

uint32_t AnimClip::getTagName() const { return tag ? tag->nameHash : 0u; }

// Compares exactly with the identity transform: rotation 0, 0, 0, 1, scale 1 and translation 0.
// Even a tiny deviation counts as an offset.
bool AnimClip::hasRootOffset() const {
    return !(rotation[0] == 0.0f && rotation[1] == 0.0f && rotation[2] == 0.0f && rotation[3] == 1.0f &&
             scale[0] == 1.0f && scale[1] == 1.0f && scale[2] == 1.0f && translation[0] == 0.0f &&
             translation[1] == 0.0f && translation[2] == 0.0f);
}

void AnimFromRange::reflect(ReflectiveFunctor& f) {
    f.reflect(&timeValue, "timeValue", nullptr);
    f.reflect(&min, "min", nullptr);
    f.reflect(&max, "max", nullptr);
}

void AnimToTime::reflect(ReflectiveFunctor& f) {
    f.reflect(&timeValue, "timeValue", nullptr);
    f.reflect(&mult, "mult", nullptr);
    f.reflect(&add, "add", nullptr);
}

void AnimBlend::reflect(ReflectiveFunctor& f) {
    f.reflect(&type, "type", nullptr);
    f.reflect(&duration, "duration", nullptr);
    reflectObject(f, transitionAnim, "transitionAnim");
}

// Both sides are lists, while range, target time and blend are stored once and apply to the record
// as a whole.
void AnimTransition::reflect(ReflectiveFunctor& f) {
    reflectVectorField(f, from, "from");
    reflectVectorField(f, to, "to");
    reflectObject(f, fromRange, "fromRange");
    reflectObject(f, toTime, "toTime");
    reflectObject(f, blend, "blend");
}

} // namespace Kesto::BrimCpu
