// SPDX-License-Identifier: GPL-3.0-or-later
// The boxes and file choosers as the player sees them: Russian buttons, whatever Qt's catalogue holds.
#include "ui/widgets/MessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace vortak;

namespace
{
/// Reads the button texts of the next modal dialog, then presses the button with pressText (or
/// closes the dialog when none has it).
struct DialogReader
{
    // Texts are appended and not cleared, so each dialog needs a reader of its own.
    QStringList texts;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Must be called before the blocking call that opens the dialog: the zero timer fires inside
    // that dialog's own event loop. The lambda keeps this, so the reader has to outlive the
    // dialog.
    void arm(const QString& pressText)
    {
        QTimer::singleShot(0, qApp, [this, pressText] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) {
                arm(pressText); // not shown yet: look again
                return;
            }
            // A file chooser is no QMessageBox and leaves icon at NoIcon.
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                icon = box->icon();
            QAbstractButton* press = nullptr;
            const auto buttons = modal->findChildren<QAbstractButton*>();
            for (QAbstractButton* button : buttons) {
                // A file chooser also holds buttons outside its button box, such as those for
                // navigation. Only the answer buttons count.
                if (qobject_cast<QDialogButtonBox*>(button->parentWidget()) == nullptr)
                    continue;
                texts << button->text();
                if (button->text() == pressText)
                    press = button;
            }
            // Pressed only after the loop, so that the texts are complete before the dialog
            // closes. Rejecting an unmatched dialog lets the blocked test go on and fail in its
            // comparisons instead of hanging.
            if (press != nullptr)
                press->click();
            else
                qobject_cast<QDialog*>(modal)->reject();
        });
    }
};
} // namespace

// QTest runs the slots in the order declared. The one that calls installTranslations() comes last,
// so the tests before it check the Russian buttons without that call having been made here.
class TestMessageBox final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void questionSaysDaNet_data();
    void questionSaysDaNet();
    void boxSaysOk_data();
    void boxSaysOk();
    void fileChoosersSpeakRussian();
    void qtOwnDialogsAreTranslated();
};

void TestMessageBox::initTestCase()
{
    // DialogReader needs a modal dialog that really opens.
    MessageBox::setNonInteractive(false);
}

void TestMessageBox::questionSaysDaNet_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Да") << QStringLiteral("Да") << true;
    QTest::newRow("Нет") << QStringLiteral("Нет") << false;
}

void TestMessageBox::questionSaysDaNet()
{
    QFETCH(QString, press);
    QFETCH(bool, answer);
    DialogReader reader;
    reader.arm(press);
    QCOMPARE(MessageBox::ask(nullptr, QStringLiteral("Подтверждение"), QStringLiteral("Удалить?"),
                 MessageBox::Icon::Question, /*beep=*/false),
        answer);
    // The order of the buttons depends on the platform's layout. Sorted by code point, "Да" comes
    // before "Нет".
    reader.texts.sort();
    QCOMPARE(reader.texts, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
}

void TestMessageBox::boxSaysOk_data()
{
    QTest::addColumn<MessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::Icon>("shownIcon");
    QTest::newRow("warning") << MessageBox::Icon::Warning << QMessageBox::Warning;
    QTest::newRow("error") << MessageBox::Icon::Error << QMessageBox::Critical;
}

void TestMessageBox::boxSaysOk()
{
    QFETCH(MessageBox::Icon, icon);
    QFETCH(QMessageBox::Icon, shownIcon);
    DialogReader reader;
    reader.arm(QStringLiteral("ОК"));
    MessageBox::show(nullptr, QStringLiteral("Ошибка"), QStringLiteral("Сервера тюряги не отвечают"), icon);
    QCOMPARE(reader.texts, QStringList{QStringLiteral("ОК")});
    QCOMPARE(reader.icon, shownIcon);
}

void TestMessageBox::fileChoosersSpeakRussian()
{
    DialogReader reader;
    reader.arm(QStringLiteral("Отмена"));
    // A cancelled chooser gives an empty name, which compares equal to the null QString().
    QCOMPARE(
        MessageBox::getSaveFileName(nullptr, QStringLiteral("Сохранить"), QStringLiteral("Текст (*.txt)")), QString());
    QVERIFY2(reader.texts.contains(QStringLiteral("Сохранить")), qPrintable(reader.texts.join(u'|')));
    QVERIFY2(reader.texts.contains(QStringLiteral("Отмена")), qPrintable(reader.texts.join(u'|')));

    // A fresh reader, as the first one still holds the save dialog's texts.
    DialogReader open;
    open.arm(QStringLiteral("Отмена"));
    QCOMPARE(
        MessageBox::getOpenFileName(nullptr, QStringLiteral("Загрузить"), QStringLiteral("Текст (*.txt)")), QString());
    // The title is "Загрузить" but the accepting button reads "Открыть", so the title cannot be
    // mistaken for the button text.
    QVERIFY2(open.texts.contains(QStringLiteral("Открыть")), qPrintable(open.texts.join(u'|')));
}

void TestMessageBox::qtOwnDialogsAreTranslated()
{
    // Debian's qt6-translations-l10n (scripts/setup.sh installs it): every other text of Qt's own
    // dialogs and menus, such as the question before a file is replaced.
    QVERIFY(MessageBox::installTranslations());
    // translate() returns its source text when no catalogue has an entry, so a missing one would
    // give "Cancel" here.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    // The mnemonic's ampersand belongs to both the lookup key and the translation.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Да"));
}

QTEST_MAIN(TestMessageBox)
#include "TestMessageBox.moc"
