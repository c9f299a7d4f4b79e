// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/WebPassword.h"

#include "shell/settings/ConfigFile.h"
#include "shell/settings/FileWrite.h"
#include "shell/settings/ProgramSettings.h"

#include <QDir>
#include <sodium.h>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace vortak::web::WebPassword
{

namespace
{
// Reads, hashes and checks the password of the control page. setPassword() reads it twice with the
// echo off, compares both, and writes only the hash to the configuration, which verify() later
// takes together with a candidate. Hashing is libsodium's crypto_pwhash_str, whose text carries
// its own salt and cost, so changing the costs here leaves stored hashes valid.
constexpr unsigned long long Passes = 2;
// In bytes: 19 * 1024 * 1024 = 19922944, needed for the length of one hash.
constexpr size_t Memory = 19 * 1024 * 1024;
constexpr qsizetype MinLength = 8;
constexpr qsizetype MaxLength = 1024;

void say(std::FILE* to, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    // A prompt ends without a newline, so it could stay in the buffer while the program already
    // waits for input.
    std::fflush(to);
}

/// Echo of the terminal off while it lives, when input is a terminal.
class NoEcho
{
public:
    explicit NoEcho(std::FILE* input)
    {
#ifdef Q_OS_WIN
        m_console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(input)));
        // GetConsoleMode fails for a file or a pipe; then nothing is changed and nothing restored.
        if (m_console != INVALID_HANDLE_VALUE && GetConsoleMode(m_console, &m_mode))
            m_active = SetConsoleMode(m_console, m_mode & ~DWORD(ENABLE_ECHO_INPUT)) != 0;
#else
        m_fd = fileno(input);
        if (isatty(m_fd) && tcgetattr(m_fd, &m_mode) == 0) {
            termios quiet = m_mode;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            // The Enter key still moves the cursor on, or the next prompt would follow on the same
            // line.
            quiet.c_lflag |= ECHONL;
            // TCSAFLUSH also discards what was typed before the echo went off.
            m_active = tcsetattr(m_fd, TCSAFLUSH, &quiet) == 0;
        }
#endif
    }
    ~NoEcho()
    {
        if (!m_active)
            return;
#ifdef Q_OS_WIN
        SetConsoleMode(m_console, m_mode);
#else
        tcsetattr(m_fd, TCSAFLUSH, &m_mode);
#endif
    }
    // A copy would restore the terminal a second time, perhaps while another object still needs it
    // quiet.
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;
    bool active() const
    {
        return m_active;
    }

private:
    bool m_active = false;
#ifdef Q_OS_WIN
    HANDLE m_console = INVALID_HANDLE_VALUE;
    DWORD m_mode = 0;
#else
    int m_fd = -1;
    termios m_mode{};
#endif
};
} // namespace

QByteArray hash(const QByteArray& password)
{
    char text[crypto_pwhash_STRBYTES];
    // Fails when the memory cannot be had; callers see that as an empty hash.
    if (crypto_pwhash_str(text, password.constData(), static_cast<unsigned long long>(password.size()), Passes, Memory)
        != 0)
        return {};
    return {text};
}

bool verify(const QByteArray& hash, const QByteArray& password)
{
    // A text without room for its closing null within crypto_pwhash_STRBYTES cannot come from
    // hash().
    if (hash.isEmpty() || hash.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false;
    return crypto_pwhash_str_verify(
               hash.constData(), password.constData(), static_cast<unsigned long long>(password.size()))
        == 0;
}

QByteArray randomPassword()
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray password(20, '\0');
    for (char& c : password)
        c = Alphabet[randombytes_uniform(sizeof Alphabet - 1)];
    return password;
}

void wipe(QByteArray& text)
{
    // sodium_memzero is used because a plain memset before the end of a buffer's life may be
    // optimised away.
    if (!text.isEmpty())
        sodium_memzero(text.data(), size_t(text.size()));
}

std::optional<QByteArray> readSecretLine(std::FILE* input, std::FILE* prompt, const QString& question)
{
    say(prompt, question);
    const NoEcho quiet(input);
    QByteArray line;
    for (int c = std::fgetc(input); c != EOF; c = std::fgetc(input)) {
        if (c == '\n')
            return line;
        // Keeps up to 1025 bytes, one over the limit, so that setPassword() refuses a long line
        // instead of accepting its beginning. The rest is still read, or it would become the next
        // answer.
        if (line.size() <= MaxLength)
            line.append(char(c));
    }
    // A last line without a newline counts; only an end of input with nothing read is no answer.
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

int setPassword(const QString& configPath, std::FILE* input)
{
    std::optional<QByteArray> first =
        readSecretLine(input, stderr, QStringLiteral("Новый пароль страницы управления: "));
    // When the first read met the end of input, the second prompt is not shown.
    std::optional<QByteArray> second = first ? readSecretLine(input, stderr, QStringLiteral("Ещё раз: ")) : first;
    const auto wipe = [&] {
        for (auto* text : {&first, &second})
            if (*text)
                sodium_memzero((*text)->data(), size_t((*text)->size()));
    };
    // Piped text may end its lines in CRLF; the '\r' must go before comparing and measuring.
    for (auto* text : {&first, &second})
        if (*text && (*text)->endsWith('\r'))
            (*text)->chop(1);
    if (!first || !second) {
        say(stderr, QStringLiteral("Пароль не задан: ввод кончился раньше, чем пароль был введён дважды.\n"));
        wipe();
        return 1;
    }
    if (*first != *second) {
        say(stderr, QStringLiteral("Пароли не совпадают; ничего не изменено.\n"));
        wipe();
        return 1;
    }
    if (first->size() < MinLength || first->size() > MaxLength) {
        say(stderr,
            QStringLiteral("Пароль должен быть от %1 до %2 символов; ничего не изменено.\n")
                .arg(MinLength)
                .arg(MaxLength));
        wipe();
        return 1;
    }
    const QByteArray stored = hash(*first);
    // The plain text is needed no longer once the hash exists, so it goes before the file is
    // touched.
    wipe();
    if (stored.isEmpty()) {
        say(stderr, QStringLiteral("Не хватило памяти для хеша пароля; ничего не изменено.\n"));
        return 1;
    }
    ConfigFile file(configPath);
    WriteError error;
    if (!file.write(QLatin1String(ProgramSection), QLatin1String(ProgramKey::WebPasswordHash),
            QString::fromLatin1(stored), &error)) {
        say(stderr,
            QStringLiteral("Не удалось записать %1: %2\n")
                .arg(QDir::toNativeSeparators(configPath), writeFailureText(error)));
        return 1;
    }
    say(stdout,
        QStringLiteral("Пароль страницы управления сохранён (его хеш в %1).\n")
            .arg(QDir::toNativeSeparators(configPath)));
    return 0;
}

} // namespace vortak::web::WebPassword
