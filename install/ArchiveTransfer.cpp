#include "install/ArchiveTransfer.h"

#include "install/CurlHandle.h"

#include <memory>
#include <optional>

namespace
{
// The state of one transfer, shared with libcurl's callbacks.
struct Session
{
    Session (CURL* c, const juce::File& f, juce::int64 resume, const std::atomic<bool>& s,
             const std::function<void (juce::int64, juce::int64)>& d)
        : curl (c), file (f), resumeFrom (resume), stop (s), onData (d)
    {
    }

    // The first body bytes of the final reply: decides whether they may be written and where.
    bool beginBody()
    {
        long code = 0;
        curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &code);
        auto status = (int) code;
        bodyStarted = true;

        if (resumeFrom > 0 && status == 416)
        {
            outcome = ArchiveTransfer::Outcome::rangeRejected;
            return false;
        }

        if (status < 200 || status >= 300)
        {
            outcome = ArchiveTransfer::Outcome::errorStatus;
            return false;
        }

        // A continuation only when the server really sends the rest from where the file ends;
        // a server that ignores Range sends the whole archive, which starts the file anew.
        bool continues = resumeFrom > 0 && status == 206
                         && contentRange.startsWithIgnoreCase ("bytes " + juce::String (resumeFrom) + "-");
        auto offset = continues ? resumeFrom : (juce::int64) 0;

        // A fresh start writes a new file rather than truncating the old one: on ext4 a
        // truncated and rewritten file is flushed to disk when it is closed, which costs as
        // much as the transfer itself.
        if (offset == 0)
            file.deleteFile();

        out = std::make_unique<juce::FileOutputStream> (file, 0);

        if (! out->openedOk() || ! out->setPosition (offset))
        {
            outcome = ArchiveTransfer::Outcome::writeFailed;
            return false;
        }

        written = offset;
        total = contentLength >= 0 ? offset + contentLength : -1;
        return true;
    }

    size_t writeBody (const char* data, size_t bytes)
    {
        if (! bodyStarted && ! beginBody())
            return 0;

        if (out == nullptr || stop)
            return 0;

        if (! out->write (data, bytes))
        {
            outcome = ArchiveTransfer::Outcome::writeFailed;
            return 0;
        }

        written += (juce::int64) bytes;

        if (onData)
            onData (written, total);

        return bytes;
    }

    void takeHeaderLine (const juce::String& line)
    {
        if (line.startsWith ("HTTP/"))
        {
            // A new reply (after a redirect, or a 100 Continue): forget the previous one's.
            contentRange = {};
            contentLength = -1;
        }
        else if (line.startsWithIgnoreCase ("Content-Range:"))
        {
            contentRange = line.fromFirstOccurrenceOf (":", false, false).trim();
        }
        else if (line.startsWithIgnoreCase ("Content-Length:"))
        {
            contentLength = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        }
    }

    CURL* curl;
    juce::File file;
    juce::int64 resumeFrom;
    const std::atomic<bool>& stop;
    const std::function<void (juce::int64, juce::int64)>& onData;

    std::unique_ptr<juce::FileOutputStream> out;
    juce::String contentRange;
    juce::int64 contentLength = -1;
    bool bodyStarted = false;
    juce::int64 written = 0;
    juce::int64 total = -1;
    std::optional<ArchiveTransfer::Outcome> outcome;
};

size_t writeCallback (char* data, size_t size, size_t count, void* user)
{
    return static_cast<Session*> (user)->writeBody (data, size * count);
}

size_t headerCallback (char* data, size_t size, size_t count, void* user)
{
    static_cast<Session*> (user)->takeHeaderLine (juce::String::fromUTF8 (data, (int) (size * count)).trim());
    return size * count;
}

// Called by libcurl about once a second also while no data flows: a stop ends the transfer.
int progressCallback (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Session*> (user)->stop ? 1 : 0;
}
}

ArchiveTransfer::Result ArchiveTransfer::run (const juce::URL& url, const juce::File& file, juce::int64 resumeFrom,
                                              const Options& options, const std::atomic<bool>& stop,
                                              const std::function<void (juce::int64, juce::int64)>& onData)
{
    Result result;
    CurlHandle handle;
    auto* curl = handle.get();

    if (curl == nullptr)
        return result;

    Session session (curl, file, resumeFrom, stop, onData);
    auto address = url.toString (true).toStdString();
    auto range = std::to_string (resumeFrom) + "-";

    curl_easy_setopt (curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (curl, CURLOPT_MAXREDIRS, (long) options.maxRedirects);
    curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, (long) options.connectionTimeoutMs);
    curl_easy_setopt (curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt (curl, CURLOPT_LOW_SPEED_TIME, (long) juce::jmax (1, options.idleTimeoutMs / 1000));
    curl_easy_setopt (curl, CURLOPT_BUFFERSIZE, (long) options.receiveBufferBytes);
    curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt (curl, CURLOPT_WRITEDATA, &session);
    curl_easy_setopt (curl, CURLOPT_HEADERFUNCTION, headerCallback);
    curl_easy_setopt (curl, CURLOPT_HEADERDATA, &session);
    curl_easy_setopt (curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (curl, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt (curl, CURLOPT_XFERINFODATA, &session);

    if (resumeFrom > 0)
        curl_easy_setopt (curl, CURLOPT_RANGE, range.c_str());

    auto code = curl_easy_perform (curl);

    // A reply without a body never reached the write callback: judge its status now.
    if (! session.bodyStarted && code == CURLE_OK)
        session.beginBody();

    // Closing writes out what is buffered. (FileOutputStream::flush would also fsync the
    // whole archive to disk, which doubles the time of a large download for no gain: the
    // archive is unpacked right away from the page cache, and a crash only costs a resume.)
    session.out = nullptr;

    result.totalSize = session.total;
    result.fileSize = file.existsAsFile() ? file.getSize() : 0;

    if (session.outcome)
        result.outcome = *session.outcome;
    else if (stop)
        result.outcome = Outcome::stopped;
    else if (code == CURLE_OK)
        result.outcome = Outcome::complete;
    else if (! session.bodyStarted && (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST
                                       || code == CURLE_OPERATION_TIMEDOUT || code == CURLE_GOT_NOTHING))
        result.outcome = Outcome::noConnection;
    else
        result.outcome = Outcome::interrupted;

    result.stalled = code == CURLE_OPERATION_TIMEDOUT && session.bodyStarted;
    return result;
}
