// CServiceLink: the program's one way to the module. It owns the serial port, sends requests,
// reads and checks replies, hands good data to the store and reports every failure once.
//
// One exchange at a time: a request and its reply form one locked Exchange, so a worker
// thread and the GUI thread cannot interleave frames. Reports go out after the lock is
// released, so a message box shown for a worker never blocks the other thread's exchange.
#pragma once

#include "base/prompts.h"
#include "base/string_table.h"
#include "base/text_format.h"
#include "link/echo_mode.h"
#include "link/frame_log.h"
#include "link/link_trace.h"
#include "link/modbus_frame.h"
#include "link/reply_store.h"
#include "link/rs485_mode.h"
#include "link/serial_port.h"
#include "link/service_frame.h"
#include "link/transaction_result.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

namespace qtm {

inline constexpr std::uint32_t kDefaultReplyTimeoutMs = 10000;

// How the exchanges went since the statistics were last reset: what a check of the line reports.
struct ExchangeStatistics {
    int exchanges = 0;
    int timeouts = 0;       // the whole reply did not come within the time-out
    int crcFailures = 0;    // a reply whose CRC did not check
    int otherFailures = 0;  // any other failed check, error reply or lost device
    int echoesDropped = 0;  // copies of the request dropped in front of their reply
    // From the send to the last byte, over the exchanges whose reply came whole.
    std::chrono::microseconds totalRoundTrip{0};
    std::chrono::microseconds longestRoundTrip{0};

    int Answered() const { return exchanges - timeouts; }
    int Failures() const { return timeouts + crcFailures + otherFailures; }
};

class CServiceLink {
public:
    // One request and its reply, holding the link from the send to the end of the receive.
    // The exchange's stop, once asked for, ends its wait at once: its result is then kStopped,
    // which is neither reported nor counted.
    class Exchange {
    public:
        ~Exchange();
        Exchange(const Exchange&) = delete;
        Exchange& operator=(const Exchange&) = delete;

        // Copies the frame (at most 512 bytes) into the request area, logs it, drops any stale
        // input and writes it. Returns 0. A service request is not sent through a port that
        // cannot carry it (a Modbus TCP gateway): its reply is then kServiceNotCarried; nor is
        // one whose stop came first.
        int SendFrame(const std::uint8_t* bytes, std::size_t length);
        // Read exactly `expected` bytes, check them against the request just sent, store them
        // on success; then release the link and report any failure.
        TransactionResult ReceiveServiceReply(IReplyStore& store, std::size_t expected);
        TransactionResult ReceiveModbusReply(IReplyStore& store, std::size_t expected);

    private:
        friend class CServiceLink;
        Exchange(CServiceLink& link, ReplyKind kind, std::stop_token stop);
        TransactionResult Finish(ReplyKind kind, IReplyStore& store, std::size_t expected);

        CServiceLink* link_;
        std::unique_lock<std::mutex> lock_;
        ReplyKind kind_;
        std::stop_token stop_;
        bool refused_ = false;   // the port cannot carry the request: nothing was sent
        bool withheld_ = false;  // the stop came before the request went out: nothing was sent
    };

    // `prompts` and `strings` must outlive the link.
    CServiceLink(IPrompts& prompts, const StringTable& strings);

    // Opens the chosen port as the service link (9600 8N1, the reply time-out). 1 open,
    // 0 failed; the failure has been shown.
    int OpenPort();
    // Runs `use` on the port, holding the link as an exchange does; a closed or hung-up port is
    // opened first, without a message. False, without waiting, while an exchange holds the link;
    // otherwise true, with `openError` the errno of an open that failed (`use` then not run) or 0,
    // and `farEndSaid` what the far end of a network port said as it turned the open away.
    // `stop` ends the port's waits as it ends an exchange's.
    bool TryUsePort(const std::function<void(CCSerial&)>& use, std::uint32_t& openError, std::string& farEndSaid,
                    std::stop_token stop = {});
    // 1 closed; otherwise the port's error code, the failure shown.
    int ClosePort();
    // Closes the port as the program ends; a failure is reported once more with the port number.
    void Shutdown();
    // COM n means /dev/ttyS(n-1) unless a device path is given; n of 0 or less becomes 1.
    // Returns the number in force.
    int SetPort(int number, std::string_view devicePath = {});
    int GetPortNumber() const;
    std::string DeviceName() const;
    bool IsPortOpen() const;

    // Takes effect at the next OpenPort.
    void SetReplyTimeout(std::uint32_t milliseconds);
    // Takes effect at once: an open port waits this long for the next reply.
    void ApplyReplyTimeout(std::uint32_t milliseconds);
    std::uint32_t ReplyTimeout() const;
    // The open port alone waits this long for its next replies; the link keeps its own time-out,
    // which the port takes back when it is next opened or its line reconfigured.
    void ApplyPortTimeout(std::uint32_t milliseconds);
    // How long the port waits for a reply now; the link's own time-out while it is closed.
    std::uint32_t PortReplyTimeout() const;
    // On: failures beep and go to StatusText instead of a message box.
    void SetMessageBoxSwitch(bool on) { messageBoxSwitch_ = on; }
    bool MessageBoxSwitch() const { return messageBoxSwitch_; }
    // The pause before each reply is read; fast transfers leave it out while they are on.
    void SetPreReadPause(std::chrono::milliseconds pause);
    // Fast transfers: a reply is read as it arrives, and a request waits only for the silence
    // that ends the frame before it (FrameGap of the line in force) instead of the pre-read pause.
    // Frames, checks and messages stay as they are. Off by default.
    void SetFastTransfers(bool on);
    bool FastTransfers() const { return fast_; }
    // What the link does with a copy of the request in front of the reply. Auto by default.
    void SetEchoMode(EchoMode mode) { echoMode_ = mode; }
    EchoMode GetEchoMode() const { return echoMode_; }
    // Who switches an RS-485 driver (see Rs485Mode); auto by default. Set up at every OpenPort and
    // at once on the open port. A mode the adapter refuses is said once, as a warning (a status
    // text with the message box switch on), and the port works on without it.
    void SetRs485Mode(Rs485Mode mode);
    Rs485Mode GetRs485Mode() const { return rs485Mode_; }
    // Who switches the driver of the open port as far as the port knows: Kernel, Rts or Off.
    Rs485Mode Rs485InForce();
    // Runs on any thread that waits for the wire, about every 20 ms of the wait (see CCSerial).
    void SetWaitHook(std::function<void()> hook);

    // Switches the open port to other line settings, keeping the service link's time-outs
    // (the Modbus monitoring page does so while it polls). 1 done, 0 refused.
    int ReconfigureLine(const LineSettings& settings);
    // The line settings the port has now.
    LineSettings LineInForce();

    // From the next frame on, every frame and every exchange's result also go to `trace`; null
    // stops the trace. The link keeps the trace as long as it may still write to it.
    void SetTrace(std::shared_ptr<ILinkTrace> trace);

    // An exchange of the service protocol or of Modbus RTU; `stop` is the stop of the worker
    // that makes it.
    Exchange BeginExchange(ReplyKind kind, std::stop_token stop = {}) { return Exchange(*this, kind, std::move(stop)); }
    // Lends the open port to `use` for an exchange of the caller's own making (a probe of a bus
    // scan), holding the link as an Exchange does; `stop` ends the port's waits as it ends an
    // exchange's (see CCSerial::Stopped), and what the reply to a stopped exchange may still bring
    // is dropped first. False, without calling `use`, while the port is closed.
    bool UsePort(const std::function<void(CCSerial&)>& use, std::stop_token stop = {});

    // Builds the request, sends it, waits for the reply of the length its function implies,
    // checks and stores it, and reports a failure. A request that does not fit the request area,
    // or whose reply would not fit the receive area, is not sent and gives 131 (invalid data
    // quantity).
    TransactionResult Transact(IReplyStore& store, const ServiceRequest& request);

    std::string LastFrameLog() const;
    std::string StatusText() const;
    // The message of a failed exchange: ResultText, except that a dropped network connection is
    // told as such, naming the device server, with what it said as it closed (busy with another
    // client, for one that serves one client at a time).
    std::string FailureText(ReplyKind kind, TransactionResult result) const;

    ExchangeStatistics Statistics() const;
    void ResetStatistics();

private:
    // Opens the chosen port at the service line's settings, the link held. False: see the port's error.
    bool OpenLocked();
    // A connection to a device server that dropped is made again, the link held, with the line
    // settings and time-outs it had, until it succeeds or the port is closed; a tty that hung up
    // waits for the user to choose it once more (plugged in again, it may have a new name).
    void ReconnectDroppedLocked();
    // False when the stop came before the frame went out.
    bool SendFrame(const std::uint8_t* bytes, std::size_t length);
    // Ends the port's stop (CCSerial::SetStop), the link held; a wait the stop cut short leaves
    // the line unsettled until its reply could still come.
    void ReleaseStop();
    // Drops what the peer of a stopped exchange may still send, before the port is used again:
    // until the stopped wait would have ended, or until the late reply has come and the line is
    // quiet. A stop of this use ends it early and keeps the line unsettled.
    void SettleLine();
    // Reads exactly `expected` bytes, logs them, empties StatusText, checks the reply against
    // the request area and stores it when good. Reports nothing. A read the stop cut short gives
    // kStopped and leaves the texts as they were.
    TransactionResult Receive(ReplyKind kind, IReplyStore& store, std::size_t expected);
    // The length of the echo in front of the reply in `input`, whose first `expected` bytes are
    // in and which has room for the request's length more (see EchoMode); reads on as needed.
    std::size_t EchoInFront(ReplyKind kind, std::span<std::uint8_t> input, std::size_t expected);
    void Report(ReplyKind kind, TransactionResult result);
    // A message box, or with the message box switch on a beep and StatusText.
    void Tell(const std::string& text, int captionId, MessageIcon icon);
    // The refusal of the RS-485 mode the port has just set up, if any, as a warning; called with
    // the exchange lock held, which it releases.
    void ReportRs485Refusal(std::unique_lock<std::mutex>& lock);
    void ShowPortMessage(int textId, std::initializer_list<FormatArg> args, int captionId, bool systemModal,
                         const std::string& more = {});
    void SetLastFrameLog(std::string line);
    void Count(TransactionResult result, std::chrono::steady_clock::duration roundTrip);
    // Written to inside the exchange, so that the trace's lines follow the frames' order.
    std::shared_ptr<ILinkTrace> Trace() const;

    IPrompts& prompts_;
    const StringTable& strings_;

    std::mutex exchangeMutex_;  // held for one exchange, and while the port opens or closes
    CCSerial port_;
    std::array<std::uint8_t, kRequestBufferSize> requestBuffer_{};
    std::size_t sentLength_ = 0;  // of the request in the request area
    // The round trip of the exchange under way: its frame sent, its reply read.
    std::chrono::steady_clock::time_point sentAt_;
    std::chrono::steady_clock::time_point readAt_;
    std::atomic<bool> portOpen_{false};  // mirrors the port for readers outside an exchange
    // A dropped network connection waiting to be made again, and what it had; under the link's lock.
    bool reconnect_ = false;
    LineSettings reconnectLine_{};
    SerialTimeouts reconnectTimeouts_{};
    std::atomic<std::uint32_t> portTimeoutMs_{0};  // the open port's reply time-out, likewise
    std::chrono::milliseconds preReadPause_ = CCSerial::kDefaultPreReadPause;
    std::atomic<bool> fast_{false};
    std::atomic<EchoMode> echoMode_{kDefaultEchoMode};
    std::atomic<Rs485Mode> rs485Mode_{kDefaultRs485Mode};
    std::chrono::steady_clock::time_point lastReceive_{};  // when the last reply's read ended
    // Until then a late reply to a stopped exchange may still come; under the link's lock.
    std::chrono::steady_clock::time_point unsettledUntil_{};

    mutable std::mutex stateMutex_;  // the texts and the port's name, read from any thread
    int portNumber_ = 1;
    std::string deviceName_;
    std::uint32_t replyTimeoutMs_ = kDefaultReplyTimeoutMs;
    std::string lastFrameLog_;
    std::string statusText_;
    // What a device server said as it closed the connection an exchange found gone (CCSerial::FarEndSaid).
    std::string goneWords_;
    std::atomic<bool> messageBoxSwitch_{false};
    std::atomic<bool> goneReported_{false};  // the hang-up of the open port has been reported
    ExchangeStatistics statistics_;

    mutable std::mutex traceMutex_;  // the trace, set from any thread
    std::shared_ptr<ILinkTrace> trace_;
};

}  // namespace qtm
