// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpRequestReader.h"

#include "WireHelpers.h"

namespace vortak::sim
{

namespace
{
// Turns the byte stream of a socket into HTTP/1.x requests, one per call to read. fill appends
// whatever has arrived to m_buffer, and the line and body readers take bytes from its front, so
// anything past the current request waits there for the next call. Closed means the stream ended,
// failed or stayed idle too long; Malformed means bad syntax or a size over the limits.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
constexpr qsizetype kMaxBodyBytes = 64 * 1024 * 1024;
// A kept connection nobody uses is dropped after this; clients simply reconnect.
constexpr int kIdleTimeoutMs = 30000;
} // namespace

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool HttpRequest::keepAlive() const
{
    // HTTP/1.0 connections close unless the client asks to keep them, while later 1.x versions
    // stay open unless it asks to close.
    const QByteArray connection = header("Connection").toLower();
    if (version == "HTTP/1.0")
        return connection.contains("keep-alive");
    return !connection.contains("close");
}

HttpRequestReader::HttpRequestReader(net::Socket fd)
    : m_fd(fd)
{ }

bool HttpRequestReader::fill(int idleTimeoutMs)
{
    net::Waiter waiter{m_fd};
    for (;;) {
        const int ready = net::poll(&waiter, 1, idleTimeoutMs);
        if (ready < 0 && net::interrupted())
            continue;
        if (ready <= 0)
            return false;
        break;
    }
    char chunk[16384];
    for (;;) {
        const qsizetype got = net::receive(m_fd, chunk, sizeof chunk);
        if (got < 0 && net::interrupted())
            continue;
        if (got <= 0)
            return false;
        m_buffer.append(chunk, got);
        return true;
    }
}

// Hands back the line without its CRLF, so an empty result means a blank line.
HttpRequestReader::Status HttpRequestReader::readLine(QByteArray& line)
{
    qsizetype end = -1;
    while ((end = m_buffer.indexOf("\r\n")) < 0) {
        if (m_buffer.size() > kMaxHeaderBytes)
            return Status::Malformed;
        if (!fill(kIdleTimeoutMs))
            return Status::Closed;
    }
    line = m_buffer.left(end);
    m_buffer.remove(0, end + 2);
    return Status::Complete;
}

HttpRequestReader::Status HttpRequestReader::readChunkedBody(HttpRequest& request)
{
    for (;;) {
        QByteArray sizeLine;
        if (const Status s = readLine(sizeLine); s != Status::Complete)
            return s;
        bool ok = false;
        // The size is hexadecimal and may carry extensions after a semicolon: "1A;x=y" means 26
        // bytes.
        const qsizetype size = sizeLine.split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || request.body.size() + size > kMaxBodyBytes)
            return Status::Malformed;
        if (size == 0) {
            // Trailers, if any, end with an empty line.
            QByteArray trailer;
            do {
                if (const Status s = readLine(trailer); s != Status::Complete)
                    return s;
            } while (!trailer.isEmpty());
            return Status::Complete;
        }
        // The extra 2 covers the CRLF after the chunk's data, which must also be taken off before
        // the next size line can be read.
        while (m_buffer.size() < size + 2) {
            if (!fill(kIdleTimeoutMs))
                return Status::Closed;
        }
        request.body.append(m_buffer.constData(), size);
        m_buffer.remove(0, size + 2);
    }
}

HttpRequestReader::Status HttpRequestReader::read(HttpRequest& request)
{
    request = HttpRequest();
    QByteArray line;
    // Tolerate stray empty lines between requests.
    do {
        if (const Status s = readLine(line); s != Status::Complete)
            return s;
    } while (line.isEmpty());

    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1."))
        return Status::Malformed;
    request.verb = parts[0];
    request.target = parts[1];
    request.version = parts[2];

    qsizetype headerBytes = 0;
    for (;;) {
        if (const Status s = readLine(line); s != Status::Complete)
            return s;
        if (line.isEmpty())
            break;
        headerBytes += line.size();
        const qsizetype colon = line.indexOf(':');
        // A colon at position 0 means an empty header name, refused just like a missing colon.
        if (colon <= 0 || headerBytes > kMaxHeaderBytes)
            return Status::Malformed;
        request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }

    // Has to come before any body read, since such a client may hold back the body until it sees
    // this answer.
    if (request.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0
        && !wire::sendAll(m_fd, QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n")))
        return Status::Closed;

    // Chunked coding wins over Content-Length when both are present.
    if (request.header("Transfer-Encoding").toLower().contains("chunked"))
        return readChunkedBody(request);

    const QByteArray lengthText = request.header("Content-Length");
    if (lengthText.isEmpty())
        return Status::Complete;
    bool ok = false;
    const qsizetype length = lengthText.toLongLong(&ok);
    if (!ok || length < 0 || length > kMaxBodyBytes)
        return Status::Malformed;
    while (m_buffer.size() < length) {
        if (!fill(kIdleTimeoutMs))
            return Status::Closed;
    }
    request.body = m_buffer.left(length);
    // Takes off exactly the body, keeping the start of a following request in the buffer.
    m_buffer.remove(0, length);
    return Status::Complete;
}

} // namespace vortak::sim
