#pragma once
// Component definitions: the reflected, read-only game data a template gives for a component type.

#include "engine/ecs/Component.h"
#include "engine/reflection/Reflective.h"

#include <cstdint>

namespace Kesto {

class ClassesSet;
class Dependency;

class ComponentGDBase : public VirtualReflective {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    ComponentGDBase() = default;
    ~ComponentGDBase() override = default;

    void reflect(ReflectiveFunctor& functor) override { (void)functor; }
    virtual uint32_t getComponentTypeId() const { return kNoComponentType; }
    virtual const char* getComponentName() const { return nullptr; }
    virtual HashedName getComponentHashedName() const { return HashedName(); }
    // Takes (and gives back) the resources that components of this type will need, as far as the
    // preload option bits ask.
    virtual void loadResources(const int32_t* options) { (void)options; }
    virtual void unloadResources(const int32_t* options) { (void)options; }
    // Copies definition values into a component just made from it.
    virtual void initComponent(ComponentBase* component) const { (void)component; }
    virtual void onWorldStart(const uint32_t* gdHash) { (void)gdHash; }
    virtual void onWorldStop(const uint32_t* gdHash) { (void)gdHash; }
    // Right after the template was read; may derive cached values.
    virtual void onLoaded(Dependency* library, const uint32_t* gdHash) { (void)library, (void)gdHash; }
    virtual void drawDebug() {}
    // Tree node around drawDebug; the debug UI fills it in.
    void drawDebugTree();

    // The one set of definition classes; holds the base description from its creation on.
    static ClassesSet* getClassesSet();
};

// Base of the definition XCptGD of the component class T.
template <class T>
class ComponentGD : public ComponentGDBase {
public:
    uint32_t getComponentTypeId() const override { return Component<T>::GetTypeId(); }
    const char* getComponentName() const override { return T::GetName(); }
    HashedName getComponentHashedName() const override { return Component<T>::GetHashedName(); }
};

} // namespace Kesto
