// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

namespace vortak
{

/// A display bound to the object that shows through it, for as long as the binding lives: the
/// object's display pointer is set when the binding is made and cleared when it ends (destroyed,
/// reset, or assigned another binding), so a window that holds its binding cannot leave the object
/// pointing at a display that is gone. A binding may be moved; the moved-from one then clears nothing.
///
/// One display at a time: a second binding replaces the first, and the end of the first then leaves
/// the second in place.
template <typename Display> class DisplayBinding final
{
public:
    DisplayBinding() = default;
    /// slot: the object's pointer to its display. The object must outlive the binding.
    DisplayBinding(Display*& slot, Display& display)
        : m_slot(&slot)
        , m_display(&display)
    {
        slot = &display;
    }
    ~DisplayBinding() { reset(); }

    DisplayBinding(const DisplayBinding&) = delete;
    DisplayBinding& operator=(const DisplayBinding&) = delete;
    DisplayBinding(DisplayBinding&& other) noexcept
        : m_slot(std::exchange(other.m_slot, nullptr))
        , m_display(std::exchange(other.m_display, nullptr))
    { }
    DisplayBinding& operator=(DisplayBinding&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_slot = std::exchange(other.m_slot, nullptr);
            m_display = std::exchange(other.m_display, nullptr);
        }
        return *this;
    }

    /// Ends the binding now.
    void reset()
    {
        if (m_slot && *m_slot == m_display)
            *m_slot = nullptr;
        m_slot = nullptr;
        m_display = nullptr;
    }
    bool isBound() const { return m_slot != nullptr && *m_slot == m_display; }

private:
    Display** m_slot = nullptr;
    Display* m_display = nullptr;
};

} // namespace vortak
