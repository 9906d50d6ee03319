// Multicast events: listeners run synchronously in the order they were added.
//
// Invoking works on a snapshot of the listener list, so a listener may add or remove listeners
// (itself included): every listener of the snapshot runs once, additions join the next invoke.
// A member listener is removed by the same (object, member) pair; a listener whose object is a
// destroyed scene object is skipped and dropped.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "object.h"

namespace rb {

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    template <class T>
    void Add(T* obj, void (T::*member)(Args...)) {
        Listener l;
        l.key = KeyOf(obj, member);
        if constexpr (std::is_base_of_v<Object, T>) l.owner = static_cast<Object*>(obj)->id();
        l.fn = [obj, member](Args... a) { (obj->*member)(a...); };
        Push(std::move(l));
    }
    // A free listener; the returned token removes it.
    std::uint64_t Add(Fn fn) {
        Listener l;
        l.token = ++nextToken_;
        l.fn = std::move(fn);
        Push(std::move(l));
        return l.token;
    }
    template <class T>
    void Remove(T* obj, void (T::*member)(Args...)) {
        Key k = KeyOf(obj, member);
        RemoveIf([&](const Listener& l) { return l.token == 0 && l.key == k; }, true);
    }
    void Remove(std::uint64_t token) {
        RemoveIf([&](const Listener& l) { return token != 0 && l.token == token; }, true);
    }
    // Removes every member listener of one object.
    void RemoveAll(const void* obj) {
        RemoveIf([&](const Listener& l) { return l.token == 0 && l.key.obj == obj; }, false);
    }
    void Clear() { list_.reset(); }
    bool empty() const { return !list_ || list_->empty(); }
    std::size_t size() const { return list_ ? list_->size() : 0; }

    void Invoke(Args... args) const {
        std::shared_ptr<const std::vector<Listener>> snapshot = list_;
        if (!snapshot) return;
        bool sawDead = false;
        for (const Listener& l : *snapshot) {
            if (l.owner && !Object::Resolve(l.owner)) { sawDead = true; continue; }
            l.fn(args...);
        }
        if (sawDead)
            const_cast<Event*>(this)->RemoveIf(
                [](const Listener& l) { return l.owner && !Object::Resolve(l.owner); }, false);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Key {
        const void* obj = nullptr;
        std::array<unsigned char, 32> member{};
        bool operator==(const Key&) const = default;
    };
    struct Listener {
        Key key;
        ObjectId owner;
        std::uint64_t token = 0;
        Fn fn;
    };
    template <class T, class M>
    static Key KeyOf(T* obj, M member) {
        static_assert(sizeof(M) <= 32);
        Key k;
        k.obj = obj;
        std::memcpy(k.member.data(), &member, sizeof(M));
        return k;
    }
    void Push(Listener l) {
        auto next = list_ ? std::make_shared<std::vector<Listener>>(*list_) : std::make_shared<std::vector<Listener>>();
        next->push_back(std::move(l));
        list_ = std::move(next);
    }
    template <class P>
    void RemoveIf(P pred, bool firstOnly) {
        if (!list_) return;
        auto next = std::make_shared<std::vector<Listener>>();
        bool removed = false;
        for (const Listener& l : *list_) {
            if ((!firstOnly || !removed) && pred(l)) { removed = true; continue; }
            next->push_back(l);
        }
        if (removed) list_ = std::move(next);
    }
    std::shared_ptr<const std::vector<Listener>> list_;
    std::uint64_t nextToken_ = 0;
};

}  // namespace rb
