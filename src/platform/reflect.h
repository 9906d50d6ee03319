// Reflection tables: each component type (and each plain record it stores) declares its
// scene-settable fields and its callable operations in one table next to its code.
//
//   // header                                    // source
//   class Spinner : public Component {            RB_REFLECT(Spinner, Component) {
//       RB_TYPE(Spinner)                              t.Field("speed", &Spinner::speed);
//       float speed = 90;                             t.Field("target", &Spinner::target);
//       Ref<Transform> target;                        t.Op("Reverse", &Spinner::Reverse);
//       void Reverse();                           }
//   };
//
// Field kinds: bool, 32-bit int, float, text, Vector2/3, Quaternion, Color, Rect, enumerations
// (RB_ENUM_NAMES), AnimationCurve, std::vector of any kind, records (RB_RECORD) and Ref<T>.
// Scenes and prefabs set these fields by name; Instantiate copies exactly these fields, so a
// member that is not in the table starts at its default in a copy.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "math.h"
#include "object.h"

namespace rb {

// ---------------------------------------------------------------------------------------------
// Curves: keyframes with in/out tangents, evaluated as cubic Hermite segments, clamped outside
// the keys. An infinite tangent makes a segment a step (it holds the left key's value).
// ---------------------------------------------------------------------------------------------
struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

struct AnimationCurve {
    std::vector<Keyframe> keys;
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> k) : keys(k) {}
    float Evaluate(float t) const;
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    bool operator==(const AnimationCurve& o) const;
};

// ---------------------------------------------------------------------------------------------
// Type descriptions
// ---------------------------------------------------------------------------------------------
enum class FieldKind : std::uint8_t {
    Bool, Int, Float, String, Vector2, Vector3, Quaternion, Color, Rect, Enum, Curve, Array, Record, Ref
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    const std::string* NameOf(int v) const;
    bool ValueOf(std::string_view n, int& out) const;
};
template <class E> struct EnumTraits;  // specialised by RB_ENUM_NAMES

struct TypeInfo;
using TypeFn = const TypeInfo& (*)();
struct FieldInfo;

struct ArrayInfo {
    std::size_t (*size)(const void* vec) = nullptr;
    void (*resize)(void* vec, std::size_t n) = nullptr;
    void* (*at)(void* vec, std::size_t i) = nullptr;
    std::shared_ptr<FieldInfo> element;  // its address() is the identity
};

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    std::function<void*(void*)> address;  // owner (of the declaring type) → the field
    const EnumInfo* enumInfo = nullptr;
    TypeFn record = nullptr;   // Record
    TypeFn refType = nullptr;  // Ref: the component type, or null for GameObject
    std::shared_ptr<ArrayInfo> array;
};

enum class OpArgKind : std::uint8_t { None, Int, Float, Bool, String, Object };
struct OpArg {
    OpArgKind kind = OpArgKind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    ObjectId object;
};
struct OpInfo {
    std::string name;
    OpArgKind arg = OpArgKind::None;
    std::function<void(void* self, const OpArg&)> call;
};

struct TypeInfo {
    std::string name;
    TypeFn base = nullptr;
    bool isComponent = false;
    std::vector<FieldInfo> fields;  // this type's own, in declaration order
    std::vector<OpInfo> ops;
    Component* (*create)() = nullptr;              // null for abstract or engine-only types
    void* (*self)(Object* o) = nullptr;            // components: Object* → this type's address
    bool (*isInstance)(const Object* o) = nullptr; // components: is `o` of this type (or derived)

    const FieldInfo* FindField(std::string_view n) const;  // searches the bases too
    const OpInfo* FindOp(std::string_view n) const;
    bool IsA(const TypeInfo& other) const;
    // Calls `fn(declaringType, field)` for every field, bases first.
    void ForEachField(const std::function<void(const TypeInfo&, const FieldInfo&)>& fn) const;
    // Calls a named operation on an instance; false (and a warning) when there is none.
    bool Call(Object* instance, std::string_view op, const OpArg& arg = {}) const;
};

// Every component type registered by RB_REFLECT, by name; null when unknown.
const TypeInfo* FindType(std::string_view name);
std::vector<const TypeInfo*> AllTypes();

// ---------------------------------------------------------------------------------------------
// Building tables
// ---------------------------------------------------------------------------------------------
namespace detail {

template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type { using Elem = E; };
template <class T> struct IsRef : std::false_type {};
template <class U> struct IsRef<Ref<U>> : std::true_type { using Target = U; };
template <class T> concept HasStaticType = requires { { T::StaticType() } -> std::same_as<const TypeInfo&>; };
template <class T> concept HasEnumNames = requires { EnumTraits<T>::Info(); };

template <class M>
void Describe(FieldInfo& f) {
    if constexpr (std::is_same_v<M, bool>) f.kind = FieldKind::Bool;
    else if constexpr (std::is_same_v<M, int> || std::is_same_v<M, std::int32_t>) f.kind = FieldKind::Int;
    else if constexpr (std::is_same_v<M, float>) f.kind = FieldKind::Float;
    else if constexpr (std::is_same_v<M, std::string>) f.kind = FieldKind::String;
    else if constexpr (std::is_same_v<M, Vector2>) f.kind = FieldKind::Vector2;
    else if constexpr (std::is_same_v<M, Vector3>) f.kind = FieldKind::Vector3;
    else if constexpr (std::is_same_v<M, Quaternion>) f.kind = FieldKind::Quaternion;
    else if constexpr (std::is_same_v<M, Color>) f.kind = FieldKind::Color;
    else if constexpr (std::is_same_v<M, Rect>) f.kind = FieldKind::Rect;
    else if constexpr (std::is_same_v<M, AnimationCurve>) f.kind = FieldKind::Curve;
    else if constexpr (std::is_enum_v<M>) {
        static_assert(sizeof(M) == sizeof(int), "reflected enumerations are int-sized");
        static_assert(HasEnumNames<M>, "declare the enumeration's names with RB_ENUM_NAMES");
        f.kind = FieldKind::Enum;
        f.enumInfo = &EnumTraits<M>::Info();
    } else if constexpr (IsRef<M>::value) {
        using U = typename IsRef<M>::Target;
        f.kind = FieldKind::Ref;
        if constexpr (!std::is_same_v<U, GameObject>) f.refType = &U::StaticType;
    } else if constexpr (IsVector<M>::value) {
        using E = typename IsVector<M>::Elem;
        static_assert(!std::is_same_v<E, bool>, "use std::vector<int> for flags");
        f.kind = FieldKind::Array;
        auto a = std::make_shared<ArrayInfo>();
        a->size = [](const void* v) { return static_cast<const M*>(v)->size(); };
        a->resize = [](void* v, std::size_t n) { static_cast<M*>(v)->resize(n); };
        a->at = [](void* v, std::size_t i) -> void* { return &(*static_cast<M*>(v))[i]; };
        a->element = std::make_shared<FieldInfo>();
        a->element->name = "[]";
        a->element->address = [](void* p) { return p; };
        Describe<E>(*a->element);
        f.array = std::move(a);
    } else if constexpr (HasStaticType<M>) {
        static_assert(!std::is_base_of_v<Object, M>, "store scene objects through Ref<T>");
        f.kind = FieldKind::Record;
        f.record = &M::StaticType;
    } else {
        static_assert(sizeof(M) == 0, "this member type cannot be reflected");
    }
}

bool RegisterType(TypeFn fn);
TypeInfo& NewTypeInfo();  // lives as long as the program

}  // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& t) : t_(t) {}

    template <class M>
    TypeBuilder& Field(const char* name, M T::*member) {
        FieldInfo f;
        f.name = name;
        f.address = [member](void* owner) -> void* { return &(static_cast<T*>(owner)->*member); };
        detail::Describe<M>(f);
        t_.fields.push_back(std::move(f));
        return *this;
    }
    TypeBuilder& Op(const char* name, void (T::*fn)()) {
        return Add(name, OpArgKind::None, [fn](void* s, const OpArg&) { (static_cast<T*>(s)->*fn)(); });
    }
    TypeBuilder& Op(const char* name, void (T::*fn)(int)) {
        return Add(name, OpArgKind::Int, [fn](void* s, const OpArg& a) { (static_cast<T*>(s)->*fn)(a.i); });
    }
    TypeBuilder& Op(const char* name, void (T::*fn)(float)) {
        return Add(name, OpArgKind::Float, [fn](void* s, const OpArg& a) { (static_cast<T*>(s)->*fn)(a.f); });
    }
    TypeBuilder& Op(const char* name, void (T::*fn)(bool)) {
        return Add(name, OpArgKind::Bool, [fn](void* s, const OpArg& a) { (static_cast<T*>(s)->*fn)(a.b); });
    }
    TypeBuilder& Op(const char* name, void (T::*fn)(std::string)) {
        return Add(name, OpArgKind::String, [fn](void* s, const OpArg& a) { (static_cast<T*>(s)->*fn)(a.s); });
    }
    TypeBuilder& Op(const char* name, void (T::*fn)(GameObject*)) {
        return Add(name, OpArgKind::Object, [fn](void* s, const OpArg& a) {
            (static_cast<T*>(s)->*fn)(static_cast<GameObject*>(Object::Resolve(a.object)));
        });
    }

private:
    TypeBuilder& Add(const char* name, OpArgKind k, std::function<void(void*, const OpArg&)> call) {
        t_.ops.push_back(OpInfo{name, k, std::move(call)});
        return *this;
    }
    TypeInfo& t_;
};

namespace detail {

template <class T, class Base>
const TypeInfo& DefineComponent(const char* name, void (*reflect)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo& t = NewTypeInfo();
    t.name = name;
    t.isComponent = true;
    if constexpr (!std::is_same_v<T, Base>) t.base = &Base::StaticType;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        t.create = []() -> Component* { return new T(); };
    t.self = [](Object* o) -> void* { return static_cast<T*>(o); };
    t.isInstance = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
    TypeBuilder<T> b(t);
    reflect(b);
    return t;
}

template <class R>
const TypeInfo& DefineRecord(const char* name, void (*reflect)(TypeBuilder<R>&)) {
    TypeInfo& t = NewTypeInfo();
    t.name = name;
    TypeBuilder<R> b(t);
    reflect(b);
    return t;
}

EnumInfo MakeEnumInfo(const char* name, std::initializer_list<const char*> names);

}  // namespace detail

// Inside a component class: declares its table.
#define RB_TYPE(T)                                               \
public:                                                          \
    static const ::rb::TypeInfo& StaticType();                   \
    const ::rb::TypeInfo& GetType() const override;              \
                                                                 \
private:

// Inside a plain record (a struct stored in component fields).
#define RB_RECORD(T)                            \
public:                                         \
    static const ::rb::TypeInfo& StaticType();

// In the component's source file, followed by the table's body using `t`.
#define RB_REFLECT(T, BASE)                                                                        \
    static void rbReflect_##T(::rb::TypeBuilder<T>& t);                                            \
    const ::rb::TypeInfo& T::StaticType() {                                                        \
        static const ::rb::TypeInfo& info = ::rb::detail::DefineComponent<T, BASE>(#T, &rbReflect_##T); \
        return info;                                                                               \
    }                                                                                              \
    const ::rb::TypeInfo& T::GetType() const { return StaticType(); }                              \
    [[maybe_unused]] static const bool rbRegistered_##T = ::rb::detail::RegisterType(&T::StaticType); \
    static void rbReflect_##T([[maybe_unused]] ::rb::TypeBuilder<T>& t)

#define RB_REFLECT_RECORD(T)                                                                    \
    static void rbReflect_##T(::rb::TypeBuilder<T>& t);                                         \
    const ::rb::TypeInfo& T::StaticType() {                                                     \
        static const ::rb::TypeInfo& info = ::rb::detail::DefineRecord<T>(#T, &rbReflect_##T);  \
        return info;                                                                            \
    }                                                                                           \
    static void rbReflect_##T([[maybe_unused]] ::rb::TypeBuilder<T>& t)

// At namespace rb scope, after the enumeration: its value names, in order from 0.
#define RB_ENUM_NAMES(E, ...)                                                              \
    template <>                                                                            \
    struct EnumTraits<E> {                                                                 \
        static const EnumInfo& Info() {                                                    \
            static const EnumInfo info = ::rb::detail::MakeEnumInfo(#E, {__VA_ARGS__});    \
            return info;                                                                   \
        }                                                                                  \
    };

}  // namespace rb
