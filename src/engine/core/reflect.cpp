/*
 * Evaluates keyframed curves and keeps run-time descriptions of types: fields, operations and base
 * types. RegisterType stores only a function; FindType and AllTypes call it to get the
 * description. Lookups by name walk from a type up through its bases, so an entry in a derived
 * type hides one of the same name below it. Type identity is the address of the TypeInfo, which
 * therefore must not move.
 */
#include "platform/reflect.h"

#include <deque>
#include <map>

#include "platform/debug.h"

namespace rb {

// --- Curves ------------------------------------------------------------------------------------

float AnimationCurve::Evaluate(float t) const {
    // No keys means 0, and outside the keys the nearest end value holds. The keys must be in time
    // order for these tests and the search below.
    if (keys.empty()) return 0;
    if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The returns above leave t after the first key and before the last, so the search stops at a
    // key that has a left neighbour.
    std::size_t i = 1;
    while (i < keys.size() && keys[i].time < t) ++i;
    const Keyframe& a = keys[i - 1];
    const Keyframe& b = keys[i];
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    // A tangent that is not finite makes the segment a step: the left key's value holds across it.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Cubic Hermite weights: h00 and h01 blend the values and add up to 1, h10 and h11 blend the
    // tangents. Tangents are per unit of time while s runs from 0 to 1, hence the factor dt. From
    // 0 to 1 with flat tangents, s = 0.25 gives h01 = -0.03125 + 0.1875 = 0.15625.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * a.outTangent * dt + h01 * b.value + h11 * b.inTangent * dt;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Tangents equal to the slope turn the cubic into a straight line: (0, 2) to (4, 10) has slope
    // 2. Equal times would divide by zero, so they get slope 0.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return {{t0, v0, 0, slope}, {t1, v1, slope, 0}};
}
AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) { return {{t0, v, 0, 0}, {t1, v, 0, 0}}; }
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return {{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}
bool AnimationCurve::operator==(const AnimationCurve& o) const {
    if (keys.size() != o.keys.size()) return false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Keyframe &a = keys[i], &b = o.keys[i];
        if (a.time != b.time || a.value != b.value || a.inTangent != b.inTangent || a.outTangent != b.outTangent)
            return false;
    }
    return true;
}

// --- Enumerations ------------------------------------------------------------------------------

const std::string* EnumInfo::NameOf(int v) const {
    // The first match wins when two names share a number. The pointer leads into values and holds
    // only while that list is unchanged.
    for (auto& [n, val] : values)
        if (val == v) return &n;
    return nullptr;
}
// out is written only on success, so a caller can put a default in it first.
bool EnumInfo::ValueOf(std::string_view n, int& out) const {
    for (auto& [name, val] : values)
        if (name == n) { out = val; return true; }
    return false;
}

namespace detail {
EnumInfo MakeEnumInfo(const char* name, std::initializer_list<const char*> names) {
    EnumInfo e;
    e.name = name;
    int v = 0;
    // Numbers follow position: three names get 0, 1 and 2, so reordering the list changes what
    // each name stands for.
    for (const char* n : names) e.values.emplace_back(n, v++);
    return e;
}

TypeInfo& NewTypeInfo() {
    static std::deque<TypeInfo> all;  // stable addresses
    return all.emplace_back();
}

namespace {
std::vector<TypeFn>& Registered() {
    // Built on first use, so static initialisers in other files can register in whatever order
    // they run.
    static std::vector<TypeFn> v;
    return v;
}
}  // namespace

bool RegisterType(TypeFn fn) {
    Registered().push_back(fn);
    return true;
}
}  // namespace detail

// --- Type descriptions -------------------------------------------------------------------------

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base ? &t->base() : nullptr)
        for (const FieldInfo& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base ? &t->base() : nullptr)
        for (const OpInfo& o : t->ops)
            if (o.name == n) return &o;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base ? &t->base() : nullptr)
        if (t == &other) return true;
    return false;
}

void TypeInfo::ForEachField(const std::function<void(const TypeInfo&, const FieldInfo&)>& fn) const {
    // Base fields come first, down to the most derived. A name declared at two levels is reported
    // twice, unlike in FindField.
    if (base) base().ForEachField(fn);
    for (const FieldInfo& f : fields) fn(*this, f);
}

bool TypeInfo::Call(Object* instance, std::string_view op, const OpArg& arg) const {
    for (const TypeInfo* t = this; t; t = t->base ? &t->base() : nullptr)
        for (const OpInfo& o : t->ops)
            if (o.name == op) {
                if (!t->self) return false;
                // The type that declares the operation converts the pointer, not the type Call
                // began with, because the operation expects that type's address.
                o.call(t->self(instance), arg);
                return true;
            }
    Debug::LogWarning(name + " has no operation '" + std::string(op) + "'");
    return false;
}

const TypeInfo* FindType(std::string_view name) {
    static std::map<std::string, const TypeInfo*, std::less<>> byName;
    // Counts the registrations already indexed, so a type registered after one lookup is picked up
    // by the next. Of two types with the same name the later one replaces the earlier.
    static std::size_t seen = 0;
    auto& reg = detail::Registered();
    for (; seen < reg.size(); ++seen) {
        const TypeInfo& t = reg[seen]();
        byName[t.name] = &t;
    }
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> AllTypes() {
    std::vector<const TypeInfo*> out;
    for (TypeFn fn : detail::Registered()) out.push_back(&fn());
    return out;
}

// --- The two built-in component types -----------------------------------------------------------

const TypeInfo& Component::StaticType() {
    // The lambda runs once, at the first call, so each later call returns the same address and IsA
    // can compare pointers.
    static const TypeInfo& info = [] () -> const TypeInfo& {
        TypeInfo& t = detail::NewTypeInfo();
        t.name = "Component";
        t.isComponent = true;
        // This cast does not check; isInstance is the test to make first when the object's type is
        // not known.
        t.self = [](Object* o) -> void* { return static_cast<Component*>(o); };
        t.isInstance = [](const Object* o) { return dynamic_cast<const Component*>(o) != nullptr; };
        return t;
    }();
    return info;
}
const TypeInfo& Component::GetType() const { return StaticType(); }

const TypeInfo& Transform::StaticType() {
    static const TypeInfo& info = [] () -> const TypeInfo& {
        TypeInfo& t = detail::NewTypeInfo();
        t.name = "Transform";
        t.isComponent = true;
        // The function is stored, not its result, so the base description is fetched when a lookup
        // climbs to it.
        t.base = &Component::StaticType;
        t.self = [](Object* o) -> void* { return static_cast<Transform*>(o); };
        t.isInstance = [](const Object* o) { return dynamic_cast<const Transform*>(o) != nullptr; };
        return t;
    }();
    return info;
}
const TypeInfo& Transform::GetType() const { return StaticType(); }

}  // namespace rb
