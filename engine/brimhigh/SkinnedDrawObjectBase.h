#pragma once
// What a skinned draw object asks of its owner: to show its active draw object (add) and to stop
// showing it (remove). The game's render pipeline is such an owner; it puts the draw object into
// its dynamic draw group and takes it out again. Adds and removes come in pairs.

namespace Kesto::BrimCpu {

class SkinnedDrawObject;

class SkinnedDrawObjectBase {
public:
    virtual ~SkinnedDrawObjectBase() = default;
    virtual void addSkinnedObject(SkinnedDrawObject* object) = 0;
    virtual void removeSkinnedObject(SkinnedDrawObject* object) = 0;
};

} // namespace Kesto::BrimCpu
