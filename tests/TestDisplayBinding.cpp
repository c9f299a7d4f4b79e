// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/DisplayBinding.h"

#include <QTest>
#include <optional>
#include <utility>

using namespace vortak;

namespace
{
struct Display
{
    int id = 0;
};

/// An object that shows through a Display, as the features do.
struct Shown
{
    Display* display = nullptr;
    DisplayBinding<Display> bind(Display& to) { return {display, to}; }
};
} // namespace

class TestDisplayBinding final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsWithItsOwner();
    void movedKeepsTheDisplay();
    void assignedEndsTheOldBinding();
    void laterBindingStays();
};

void TestDisplayBinding::endsWithItsOwner()
{
    Shown shown;
    Display window;
    {
        const DisplayBinding<Display> binding = shown.bind(window);
        QCOMPARE(shown.display, &window);
        QVERIFY(binding.isBound());
    }
    QCOMPARE(shown.display, nullptr);

    DisplayBinding<Display> binding = shown.bind(window);
    binding.reset();
    QCOMPARE(shown.display, nullptr);
    QVERIFY(!binding.isBound());
    binding.reset(); // twice: nothing more
    QCOMPARE(shown.display, nullptr);
}

void TestDisplayBinding::movedKeepsTheDisplay()
{
    Shown shown;
    Display window;
    std::optional<DisplayBinding<Display>> first(shown.bind(window));
    DisplayBinding<Display> second(std::move(*first));
    first.reset(); // the moved-from binding clears nothing
    QCOMPARE(shown.display, &window);
    QVERIFY(second.isBound());

    DisplayBinding<Display> third;
    third = std::move(second);
    QCOMPARE(shown.display, &window);
    QVERIFY(!second.isBound()); // NOLINT(bugprone-use-after-move): what a move leaves is the point
    third = DisplayBinding<Display>();
    QCOMPARE(shown.display, nullptr);
}

void TestDisplayBinding::assignedEndsTheOldBinding()
{
    // A window that binds itself to another object lets go of the first.
    Shown before;
    Shown after;
    Display window;
    DisplayBinding<Display> binding = before.bind(window);
    binding = after.bind(window);
    QCOMPARE(before.display, nullptr);
    QCOMPARE(after.display, &window);
}

void TestDisplayBinding::laterBindingStays()
{
    // A second window took the object over: the first one's end must not leave it without a display.
    Shown shown;
    Display first{1};
    Display second{2};
    std::optional<DisplayBinding<Display>> firstBinding(shown.bind(first));
    const DisplayBinding<Display> secondBinding = shown.bind(second);
    QVERIFY(!firstBinding->isBound());
    firstBinding.reset();
    QCOMPARE(shown.display, &second);
    QVERIFY(secondBinding.isBound());
}

QTEST_GUILESS_MAIN(TestDisplayBinding)
#include "TestDisplayBinding.moc"
