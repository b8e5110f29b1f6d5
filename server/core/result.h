/*
 * Keeps either a T or an error E (std::string unless named) in one std::variant. A plain T
 * converts to the success state, and unexpected(e) converts to the failure state. Check operator
 * bool or has_value() before calling value, operator* or error, because they use std::get and
 * throw std::bad_variant_access on the wrong alternative. The void specialization keeps only an
 * error and a flag.
 */
#pragma once
// A small value-or-error holder shared by the server and the shell, so that
// fallible functions return their failure instead of throwing.
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavelo {

// The wrapper marks a value as an error, so the two constructors stay apart even when T and E are
// the same type, as in Result<std::string>.
template <class E> struct Unexpected {
    E error;
};
template <class E> Unexpected<std::decay_t<E>> unexpected(E&& e) {
    return {std::forward<E>(e)};
}

template <class T, class E = std::string> class [[nodiscard]] Result {
  public:
    Result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
    template <class G> Result(Unexpected<G> e) : m_v(std::in_place_index<1>, std::move(e.error)) {}

    bool has_value() const { return m_v.index() == 0; }
    explicit operator bool() const { return has_value(); }
    T& value() & { return std::get<0>(m_v); }
    const T& value() const& { return std::get<0>(m_v); }
    T&& value() && { return std::get<0>(std::move(m_v)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    E& error() & { return std::get<1>(m_v); }
    const E& error() const& { return std::get<1>(m_v); }
    template <class U> T value_or(U&& fallback) const {
        return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

  private:
    std::variant<T, E> m_v;
};

// Result<void, E>: success carries nothing.
template <class E> class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;
    // A default-constructed Result<void> succeeds, and only this constructor clears m_ok, so
    // m_error is meaningful only when has_value() is false.
    template <class G> Result(Unexpected<G> e) : m_error(std::move(e.error)), m_ok(false) {}
    bool has_value() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    E& error() & { return m_error; }
    const E& error() const& { return m_error; }

  private:
    E m_error{};
    bool m_ok = true;
};

} // namespace tavelo
