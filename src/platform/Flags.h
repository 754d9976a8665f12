#pragma once
// A set of the values of an enumeration whose values count up from 0, one
// bit each, below 32 values. A value converts to the set that holds it
// alone, and {a, b} lists a set's values.
//
//     TFlags<TShiftStateElement> s{ssShift, ssCtrl};
//     s += ssAlt;               // include
//     s -= ssShift;             // exclude
//     s.contains(ssCtrl);       // true
//     s + t, s - t, s * t       // union, difference, intersection
//
// Each set of this library is one of these under its own name (TShiftState,
// TFontStyles, the print flags). The bits are the set's own and are never
// stored: what stores a set writes its values one by one.

#include <initializer_list>

namespace tarveno {

template <class E>
class TFlags {
public:
    using Element = E;

    constexpr TFlags() = default;
    constexpr TFlags(E e) : m_bits(bit(e)) {}
    constexpr TFlags(std::initializer_list<E> elements)
    {
        for (E e : elements)
            m_bits |= bit(e);
    }

    constexpr bool contains(E e) const { return (m_bits & bit(e)) != 0; }
    constexpr bool empty() const { return m_bits == 0; }
    // Value v is bit 1 << v.
    constexpr unsigned bits() const { return m_bits; }

    constexpr TFlags &operator+=(TFlags other)
    {
        m_bits |= other.m_bits;
        return *this;
    }
    constexpr TFlags &operator-=(TFlags other)
    {
        m_bits &= ~other.m_bits;
        return *this;
    }
    constexpr TFlags &operator*=(TFlags other)
    {
        m_bits &= other.m_bits;
        return *this;
    }
    friend constexpr TFlags operator+(TFlags a, TFlags b) { return a += b; }
    friend constexpr TFlags operator-(TFlags a, TFlags b) { return a -= b; }
    friend constexpr TFlags operator*(TFlags a, TFlags b) { return a *= b; }
    friend constexpr bool operator==(TFlags, TFlags) = default;

private:
    static constexpr unsigned bit(E e) { return 1u << unsigned(e); }
    unsigned m_bits = 0;
};

} // namespace tarveno
