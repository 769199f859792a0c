#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

// One HTTP transfer of a product archive into a file, on the calling thread: a fresh start or
// the continuation of a partial file (Range). It talks to libcurl directly with a large
// receive buffer and writes what arrives straight into the file: JUCE's URL stream copies
// every chunk through an intermediate buffer and polls with select() per chunk, which keeps
// large downloads well below the network's speed.
class ArchiveTransfer
{
public:
    struct Options
    {
        int connectionTimeoutMs = 60000;
        int idleTimeoutMs = 30000;    // no data for this long ends the transfer
        int maxRedirects = 5;
        int receiveBufferBytes = 1 << 20;
    };

    enum class Outcome
    {
        complete,       // the server's reply ended normally
        interrupted,    // the connection broke or went silent; what arrived is in the file
        stopped,        // the stop flag was set
        noConnection,   // nothing answered
        errorStatus,    // a reply other than 2xx: nothing was written
        rangeRejected,  // 416 to a continuation: the file must start again
        writeFailed
    };

    struct Result
    {
        Outcome outcome = Outcome::noConnection;
        juce::int64 fileSize = 0;     // bytes in the file afterwards
        juce::int64 totalSize = -1;   // the whole archive's size when the reply told it
        bool stalled = false;         // interrupted because no data came for the idle time
    };

    // Fetches url into file. With resumeFrom > 0 the file's first resumeFrom bytes are kept
    // and the rest is asked for with a Range header; a server that answers with the whole
    // file (200) has it written from the start instead. onData is called after every chunk
    // written, with the file's size and the archive's total (-1 when unknown).
    static Result run (const juce::URL& url, const juce::File& file, juce::int64 resumeFrom, const Options& options,
                       const std::atomic<bool>& stop, const std::function<void (juce::int64 written, juce::int64 total)>& onData);
};
