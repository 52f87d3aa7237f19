#pragma once
// Reflective data classes, their class descriptions, class sets and the visitor
// (ReflectiveFunctor) through which a class's reflect operation visits its fields.

#include "engine/core/hash/HashedName.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kesto {

class ReflectiveFunctor;
class ClassesSet;

// Attribute kinds passed with a field.
enum FieldAttributeKind : int32_t {
    kFieldInline = 1,     // the object's fields are read from the enclosing table
    kFieldIntClamp = 2,   // clamp a read integer to [a, b]
    kFieldFloatClamp = 3, // clamp a read float to [a, b]
    kFieldOneLine = 4,    // container elements written on one line
};

// Up to two attributes of one field.
struct FieldAttributes {
    struct Entry {
        int32_t kind = 0;
        union Value {
            int32_t i;
            float f;
        } a{0}, b{0};
    };
    Entry entries[2];
    int32_t lastIndex = -1;

    // The first entry of that kind, or null.
    const Entry* find(int32_t kind) const;
    FieldAttributes& add(int32_t kind, int32_t a = 0, int32_t b = 0);
    FieldAttributes& addFloat(int32_t kind, float a, float b);

    static FieldAttributes intClamp(int32_t low, int32_t high) { return FieldAttributes().add(kFieldIntClamp, low, high); }
    static FieldAttributes floatClamp(float low, float high) { return FieldAttributes().addFloat(kFieldFloatClamp, low, high); }
    static FieldAttributes inlineObject() { return FieldAttributes().add(kFieldInline); }
    static FieldAttributes oneLine() { return FieldAttributes().add(kFieldOneLine); }
};

inline bool hasAttribute(const FieldAttributes* attrs, int32_t kind) { return attrs && attrs->find(kind); }

// Empty base of reflective data classes.
class Reflective {
public:
    using CreateFunction = Reflective* (*)();

    // Description of one reflective class: name, hashed name, parent description and creation.
    class ClassDesc {
    public:
        // Hashes the name and registers it in the name database.
        ClassDesc(const char* name, const ClassDesc* parent);
        virtual ~ClassDesc() = default;
        ClassDesc(const ClassDesc&) = delete;
        ClassDesc& operator=(const ClassDesc&) = delete;

        // A new object of the class (the creation function's when one is set), or null.
        virtual Reflective* create() const { return createFunction ? createFunction() : nullptr; }
        // Deletes an object made by create.
        virtual void destroy(Reflective* object) const { (void)object; }
        // Whether this description is base or derives from it.
        bool isA(const ClassDesc* base) const;

        uint32_t hashedName = 0;
        const char* name = "";
        const ClassDesc* parent = nullptr;
        CreateFunction createFunction = nullptr;
    };

    template <class X>
    class ClassDescTemplate : public ClassDesc {
    public:
        using ClassDesc::ClassDesc;
        Reflective* create() const override {
            if (createFunction) return createFunction();
            if constexpr (std::is_abstract_v<X> || !std::is_default_constructible_v<X>) {
                return nullptr;
            } else {
                return static_cast<Reflective*>(new X());
            }
        }
        void destroy(Reflective* object) const override { delete static_cast<X*>(object); }
    };
};

// Base of polymorphic reflective classes.
class VirtualReflective : public Reflective {
public:
    virtual ~VirtualReflective() = default;
    virtual void reflect(ReflectiveFunctor& functor) = 0;
    virtual const ClassDesc* getClassDesc() const = 0;
};

// Declares the class description accessor of X inside its class body.
#define KESTO_REFLECTIVE_CLASS() \
public:                          \
    static ::Kesto::Reflective::ClassDesc& classDesc()

// The same for a VirtualReflective class, with its getClassDesc.
#define KESTO_VIRTUAL_REFLECTIVE_CLASS()                \
public:                                                 \
    static ::Kesto::Reflective::ClassDesc& classDesc(); \
    const ::Kesto::Reflective::ClassDesc* getClassDesc() const override { return &classDesc(); }

#define KESTO_REFLECTION_CAT2(a, b) a##b
#define KESTO_REFLECTION_CAT(a, b) KESTO_REFLECTION_CAT2(a, b)

// Defines the one description of X (in one source file); it is built at start-up.
// PARENT is a pointer to the parent's description or nullptr.
#define KESTO_DEFINE_CLASS_DESC(X, NAME, PARENT)                                                         \
    ::Kesto::Reflective::ClassDesc& X::classDesc() {                                                     \
        static ::Kesto::Reflective::ClassDescTemplate<X> desc(NAME, PARENT);                             \
        return desc;                                                                                     \
    }                                                                                                    \
    namespace {                                                                                          \
    [[maybe_unused]] const ::Kesto::Reflective::ClassDesc& KESTO_REFLECTION_CAT(s_classDesc, __LINE__) = \
        X::classDesc();                                                                                  \
    }

class ReflectiveFactory {
public:
    virtual Reflective* create(const uint32_t* hashedName) const = 0;
    virtual ~ReflectiveFactory() = default;
};

// A set of class descriptions sorted by hashed name, with child sets searched after its own entries.
class ClassesSet : public ReflectiveFactory {
public:
    ClassesSet() = default;
    ~ClassesSet() override = default;

    // findClass then the description's create; null when no set knows the hash.
    Reflective* create(const uint32_t* hashedName) const override;
    // Enters the description (a later one with the same hash replaces it) and stores the creation function.
    virtual void registerClass(Reflective::ClassDesc* desc, Reflective::CreateFunction create = nullptr);
    virtual void registerClassWithParent(Reflective::ClassDesc* desc, Reflective::CreateFunction create);

    const Reflective::ClassDesc* findClass(uint32_t hashedName) const;
    void addChild(ClassesSet* child) { m_children.push_back(child); }
    size_t size() const { return m_entries.size(); }

    static ClassesSet* getDefault();
    static void setDefault(ClassesSet* set);
    // The static set that the application makes the default.
    static ClassesSet& staticDefault();

private:
    std::vector<std::pair<uint32_t, Reflective::ClassDesc*>> m_entries;
    std::vector<ClassesSet*> m_children;
};

// Creates the object of the class hashedName names from set (or the default set) and checks that it
// is an expected (null: any class). On failure answers null and describes why in error.
Reflective* createReflective(const ClassesSet* set, uint32_t hashedName, const Reflective::ClassDesc* expected,
                             std::string* error);

// The visitor through which reflect operations visit their fields.
class ReflectiveFunctor {
public:
    explicit ReflectiveFunctor(bool reading) : m_reading(reading) {}
    virtual ~ReflectiveFunctor() = default;

    bool isReading() const { return m_reading; }
    uint8_t oneLineDepth() const { return m_oneLineDepth; }
    void raiseOneLine() { ++m_oneLineDepth; }
    void lowerOneLine() { --m_oneLineDepth; }

    virtual bool isClearing() { return false; }
    virtual void reflect(bool* v, const char* key, const FieldAttributes* attrs) = 0;
    virtual void reflect(uint64_t* v, const char* key, const FieldAttributes* attrs) = 0;
    virtual void reflect(int64_t* v, const char* key, const FieldAttributes* attrs) = 0;
    virtual void reflect(uint32_t* v, const char* key, const FieldAttributes* attrs) = 0;
    virtual void reflect(int32_t* v, const char* key, const FieldAttributes* attrs) = 0;
    virtual void reflect(uint16_t* v, const char* key, const FieldAttributes* attrs) = 0;
    virtual void reflect(int16_t* v, const char* key, const FieldAttributes* attrs) = 0;
    virtual void reflect(uint8_t* v, const char* key, const FieldAttributes* attrs) = 0;
    virtual void reflect(int8_t* v, const char* key, const FieldAttributes* attrs) = 0;
    virtual void reflect(float* v, const char* key, const FieldAttributes* attrs) = 0;
    virtual void reflect(std::string* v, const char* key, const FieldAttributes* attrs) = 0;
    // Default: the hash as an unsigned 32-bit value.
    virtual void reflectHashedName(HashedName* v, const char* key, const FieldAttributes* attrs);
    virtual void comment(const char* text) { (void)text; }
    virtual void commentLine(const char* text) { comment(text); }
    // Fixed byte array: its count, then its bytes; answers the count visited.
    virtual int32_t reflectVector(uint8_t* bytes, const char* key, uint32_t capacity, const FieldAttributes* attrs);
    virtual int32_t beginVector(void* vector, int32_t count, const char* key, const FieldAttributes* attrs) {
        (void)vector;
        return beginVector(count, key, attrs);
    }
    virtual int32_t beginVector(int32_t count, const char* key, const FieldAttributes* attrs) {
        (void)count, (void)key, (void)attrs;
        return -1;
    }
    virtual void endVector(const char* key) { (void)key; }
    virtual void setIndex(int32_t index, const char* key, void* element) { (void)index, (void)key, (void)element; }
    virtual void endElement() {}
    virtual int32_t beginArray(int32_t count, const char* elementKey, const char* key, const FieldAttributes* attrs) {
        (void)elementKey;
        return beginVector(count, key, attrs);
    }
    virtual void endArray(const char* elementKey, const char* key) {
        (void)elementKey;
        endVector(key);
    }
    virtual void beginArrayElement(int32_t index, const char* elementKey) { (void)index, (void)elementKey; }
    virtual void endArrayElement(int32_t index, const char* elementKey) { (void)index, (void)elementKey; }
    virtual bool beginObject(void* object, const Reflective::ClassDesc* desc, const char* key,
                             const FieldAttributes* attrs) {
        (void)object;
        return beginObject(desc, key, attrs);
    }
    virtual bool beginObject(const Reflective::ClassDesc* desc, const char* key, const FieldAttributes* attrs) {
        (void)desc, (void)key, (void)attrs;
        return false;
    }
    virtual void endObject(const char* key) { (void)key; }
    // Reading: answers a new object for the field (object is null); writing: answers object.
    virtual Reflective* reflectPointer(Reflective* object, const Reflective::ClassDesc* desc, const char* key,
                                       const FieldAttributes* attrs) {
        (void)desc, (void)key, (void)attrs;
        return object;
    }
    virtual void endObject(Reflective* object, const char* key) {
        (void)object;
        endObject(key);
    }

protected:
    bool m_reading;
    uint8_t m_oneLineDepth = 0;
};

// The scalar entries, declared by every visitor that overrides them all.
#define KESTO_FUNCTOR_SCALAR_OVERRIDES                                                          \
    void reflect(bool* v, const char* key, const ::Kesto::FieldAttributes* attrs) override;     \
    void reflect(uint64_t* v, const char* key, const ::Kesto::FieldAttributes* attrs) override; \
    void reflect(int64_t* v, const char* key, const ::Kesto::FieldAttributes* attrs) override;  \
    void reflect(uint32_t* v, const char* key, const ::Kesto::FieldAttributes* attrs) override; \
    void reflect(int32_t* v, const char* key, const ::Kesto::FieldAttributes* attrs) override;  \
    void reflect(uint16_t* v, const char* key, const ::Kesto::FieldAttributes* attrs) override; \
    void reflect(int16_t* v, const char* key, const ::Kesto::FieldAttributes* attrs) override;  \
    void reflect(uint8_t* v, const char* key, const ::Kesto::FieldAttributes* attrs) override;  \
    void reflect(int8_t* v, const char* key, const ::Kesto::FieldAttributes* attrs) override;   \
    void reflect(float* v, const char* key, const ::Kesto::FieldAttributes* attrs) override;    \
    void reflect(std::string* v, const char* key, const ::Kesto::FieldAttributes* attrs) override

// The container entries of a visitor that walks a tree (the XML reader and writer).
#define KESTO_FUNCTOR_TREE_OVERRIDES                                                                                 \
    void reflectHashedName(::Kesto::HashedName* v, const char* key, const ::Kesto::FieldAttributes* attrs) override; \
    int32_t beginVector(int32_t count, const char* key, const ::Kesto::FieldAttributes* attrs) override;             \
    void endVector(const char* key) override;                                                                        \
    void setIndex(int32_t index, const char* key, void* element) override;                                           \
    void endElement() override;                                                                                      \
    void beginArrayElement(int32_t index, const char* elementKey) override;                                          \
    void endArrayElement(int32_t index, const char* elementKey) override;                                            \
    bool beginObject(const ::Kesto::Reflective::ClassDesc* desc, const char* key,                                    \
                     const ::Kesto::FieldAttributes* attrs) override;                                                \
    void endObject(const char* key) override;                                                                        \
    ::Kesto::Reflective* reflectPointer(::Kesto::Reflective* object, const ::Kesto::Reflective::ClassDesc* desc,     \
                                        const char* key, const ::Kesto::FieldAttributes* attrs) override

// ---------------------------------------------------------------------------------------------
// The reflect protocol: reflect operations call reflectField for each of their fields.

namespace ReflectionDetail {
template <class T>
concept Scalar = std::is_same_v<T, bool> || std::is_same_v<T, uint64_t> || std::is_same_v<T, int64_t> ||
    std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint16_t> ||
    std::is_same_v<T, int16_t> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t> ||
    std::is_same_v<T, float> || std::is_same_v<T, std::string>;
template <class T>
concept Object = requires(T& t, ReflectiveFunctor& f) {
    { T::classDesc() } -> std::convertible_to<const Reflective::ClassDesc&>;
    t.reflect(f);
};
template <class T>
concept ByteArray = requires { std::tuple_size<T>::value; }
&&std::same_as<typename T::value_type, uint8_t>;
template <class T>
concept Polymorphic = std::is_base_of_v<VirtualReflective, T>;
} // namespace ReflectionDetail

template <class T>
void reflectField(ReflectiveFunctor& f, T& field, const char* key, const FieldAttributes* attrs = nullptr);

// Pattern of an embedded object of a known class.
template <ReflectionDetail::Object T>
void reflectObject(ReflectiveFunctor& f, T& object, const char* key, const FieldAttributes* attrs = nullptr) {
    if (f.beginObject(&object, &T::classDesc(), key, attrs)) object.reflect(f);
    f.endObject(key);
}

// Pattern of a list of owned embedded objects of one known class: the list takes the length read,
// entries it lacks are made, and clearing empties it.
template <ReflectionDetail::Object T>
void reflectOwnedList(ReflectiveFunctor& f, std::vector<std::unique_ptr<T>>& list, const char* key) {
    const int32_t n = f.beginVector(&list, static_cast<int32_t>(list.size()), key, nullptr);
    if (n >= 0) {
        list.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            std::unique_ptr<T>& entry = list[static_cast<size_t>(i)];
            if (!entry) entry = std::make_unique<T>();
            f.setIndex(i, key, entry.get());
            reflectObject(f, *entry, nullptr);
            f.endElement();
        }
        if (f.isClearing()) list.clear();
    }
    f.endVector(key);
}

// Pattern of a polymorphic pointer field that owns its object: an object that the field holds
// when it is read again is destroyed before the new one is created.
template <ReflectionDetail::Polymorphic T>
void reflectPointer(ReflectiveFunctor& f, T*& field, const char* key, const FieldAttributes* attrs = nullptr) {
    Reflective* q;
    if (f.isReading() || f.isClearing()) {
        delete field;
        field = nullptr;
        q = f.reflectPointer(nullptr, &T::classDesc(), key, attrs);
    } else {
        q = f.reflectPointer(field, field ? field->getClassDesc() : nullptr, key, attrs);
    }
    if (q) {
        field = static_cast<T*>(q);
        field->reflect(f);
    }
    f.endObject(field, key);
}

template <ReflectionDetail::Polymorphic T>
void reflectPointer(ReflectiveFunctor& f, std::unique_ptr<T>& field, const char* key,
                    const FieldAttributes* attrs = nullptr) {
    T* raw = field.release();
    reflectPointer(f, raw, key, attrs);
    field.reset(raw);
}

// Pattern of a vector field.
template <class E>
void reflectVectorField(ReflectiveFunctor& f, std::vector<E>& vector, const char* key,
                        const FieldAttributes* attrs = nullptr) {
    int32_t n = f.beginVector(&vector, static_cast<int32_t>(vector.size()), key, attrs);
    if (n >= 0) {
        vector.resize(static_cast<size_t>(n));
        const bool oneLine = hasAttribute(attrs, kFieldOneLine);
        if (oneLine) f.raiseOneLine();
        for (int32_t i = 0; i < n; ++i) {
            E& element = vector[static_cast<size_t>(i)];
            f.setIndex(i, key, &element);
            reflectField(f, element, nullptr, nullptr);
            f.endElement();
        }
        if (oneLine) f.lowerOneLine();
        if (f.isClearing()) vector.clear();
    }
    f.endVector(key);
}

// Pattern of a named-element array.
template <class E>
void reflectArrayField(ReflectiveFunctor& f, std::vector<E>& vector, const char* elementKey, const char* key,
                       const FieldAttributes* attrs = nullptr) {
    int32_t n = f.beginArray(static_cast<int32_t>(vector.size()), elementKey, key, attrs);
    if (n >= 0) {
        vector.resize(static_cast<size_t>(n));
        const bool oneLine = hasAttribute(attrs, kFieldOneLine);
        if (oneLine) f.raiseOneLine();
        for (int32_t i = 0; i < n; ++i) {
            f.beginArrayElement(i, elementKey);
            reflectField(f, vector[static_cast<size_t>(i)], elementKey, nullptr);
            f.endArrayElement(i, elementKey);
        }
        if (oneLine) f.lowerOneLine();
        if (f.isClearing()) vector.clear();
    }
    f.endArray(elementKey, key);
}

template <class T>
void reflectField(ReflectiveFunctor& f, T& field, const char* key, const FieldAttributes* attrs) {
    if constexpr (ReflectionDetail::Scalar<T>) {
        f.reflect(&field, key, attrs);
    } else if constexpr (std::is_same_v<T, HashedName>) {
        f.reflectHashedName(&field, key, attrs);
    } else if constexpr (std::is_pointer_v<T>) {
        reflectPointer(f, field, key, attrs);
    } else if constexpr (requires { typename T::element_type; field.release(); }) {
        reflectPointer(f, field, key, attrs);
    } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
        int32_t n = f.beginVector(&field, static_cast<int32_t>(field.size()), key, attrs);
        if (n >= 0) {
            field.resize(static_cast<size_t>(n));
            const bool oneLine = hasAttribute(attrs, kFieldOneLine);
            if (oneLine) f.raiseOneLine();
            for (int32_t i = 0; i < n; ++i) {
                bool value = field[static_cast<size_t>(i)];
                f.setIndex(i, key, &value);
                f.reflect(&value, nullptr, nullptr);
                f.endElement();
                field[static_cast<size_t>(i)] = value;
            }
            if (oneLine) f.lowerOneLine();
            if (f.isClearing()) field.clear();
        }
        f.endVector(key);
    } else if constexpr (requires { typename T::value_type; field.resize(0); }) {
        reflectVectorField(f, field, key, attrs);
    } else if constexpr (ReflectionDetail::ByteArray<T>) {
        f.reflectVector(field.data(), key, static_cast<uint32_t>(field.size()), attrs);
    } else {
        reflectObject(f, field, key, attrs);
    }
}

// Top level of a document: the object under the top key (null: the document's root is the object).
template <ReflectionDetail::Object T>
void reflectTop(ReflectiveFunctor& f, T& object, const char* topKey) {
    if (f.beginObject(&object, &T::classDesc(), topKey, nullptr)) object.reflect(f);
    f.endObject(topKey);
}

} // namespace Kesto
