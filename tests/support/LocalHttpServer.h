/*
 * Plays the far end of an HTTP exchange from a background thread. The constructor binds the
 * listener and starts the thread, which takes connections one after another, reads and records
 * each request, then replies or falls silent. Meanwhile the test's thread reads the atomic request
 * count and, under a lock, the last request line.
 */
#pragma once

#include <juce_core/juce_core.h>

/** A tiny HTTP server on 127.0.0.1 at an ephemeral port, run by the test itself.

    It answers every request with one canned reply, or accepts and never answers
    (to stand for a stalled server). It serves a bounded number of connections
    and stops with its owner.
*/
class LocalHttpServer : private juce::Thread
{
public:
    enum class Mode { answer, stall };

    LocalHttpServer (int statusCode, juce::String body, Mode mode = Mode::answer)
        : juce::Thread ("LocalHttpServer"), status (statusCode), reply (std::move (body)), mode (mode)
    {
        // Port 0 lets the system pick a free port, so parallel test processes don't collide;
        // getPort() reads back its choice.
        listening = listener.createListener (0, "127.0.0.1");
        // Started in the body, when every member that run() uses has been initialised.
        startThread();
    }

    ~LocalHttpServer() override
    {
        // The flag goes first, so that a stalling loop ends; closing the listener then wakes a
        // thread blocked in waitForNextConnection(). The members must outlive run(), hence the
        // wait.
        signalThreadShouldExit();
        listener.close();
        stopThread (5000);
    }

    bool isListening() const    { return listening; }
    int getPort() const         { return listener.getBoundPort(); }
    juce::String getLocation() const  { return "http://127.0.0.1:" + juce::String (getPort()) + "/feeds/"; }
    int getRequestCount() const { return requests.load(); }
    juce::String getLastRequestLine() const
    {
        const juce::ScopedLock sl (requestLock);
        return lastRequestLine;
    }

private:
    void run() override
    {
        constexpr int maxConnections = 16;

        for (int served = 0; served < maxConnections && ! threadShouldExit(); ++served)
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client == nullptr)
                return;

            const auto request = readRequest (*client);
            ++requests;

            {
                const juce::ScopedLock sl (requestLock);
                lastRequestLine = request.upToFirstOccurrenceOf ("\r\n", false, false);
            }

            if (mode == Mode::stall)
            {
                // Hold the connection open without a byte until the test ends.
                while (! threadShouldExit())
                    wait (20);
                return;
            }

            // sizeInBytes() counts the terminating null, which isn't sent: for the body "abc" it
            // gives 4, and Content-Length is 3.
            const auto bytes = reply.toUTF8();
            const auto head = "HTTP/1.1 " + juce::String (status) + " " + (status == 200 ? "OK" : "Other") + "\r\n"
                              "Content-Type: text/xml\r\n"
                              "Content-Length: " + juce::String ((int) bytes.sizeInBytes() - 1) + "\r\n"
                              "Connection: close\r\n\r\n";
            client->write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());
            client->write (bytes.getAddress(), (int) bytes.sizeInBytes() - 1);
        }
    }

    static juce::String readRequest (juce::StreamingSocket& client)
    {
        juce::MemoryOutputStream received;
        char buffer[1024];

        // Gives up after 50 rounds of at most 100 ms of waiting, returning whatever has arrived.
        for (int attempts = 0; attempts < 50; ++attempts)
        {
            if (client.waitUntilReady (true, 100) != 1)
                continue;

            const int n = client.read (buffer, (int) sizeof (buffer), false);
            if (n <= 0)
                break;

            received.write (buffer, (size_t) n);
            const auto text = received.toString();
            const int headerEnd = text.indexOf ("\r\n\r\n");

            if (headerEnd >= 0)
            {
                // Without this header the length is 0 and the request ends at the blank line. With
                // headerEnd 40 and length 10, the text must reach 40 + 4 + 10 = 54.
                const auto lengthLine = text.fromFirstOccurrenceOf ("Content-Length:", false, true);
                const int bodyLength = lengthLine.upToFirstOccurrenceOf ("\r\n", false, false).trim().getIntValue();
                if (text.length() >= headerEnd + 4 + bodyLength)
                    return text;
            }
        }

        return received.toString();
    }

    juce::StreamingSocket listener;
    bool listening = false;
    const int status;
    const juce::String reply;
    const Mode mode;
    std::atomic<int> requests { 0 };
    juce::CriticalSection requestLock;
    juce::String lastRequestLine;
};
