#include "link/service_link.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "link/network_port_name.h"
#include "link/port_access.h"
#include "link/port_names.h"

#include <algorithm>
#include <thread>

namespace qtm {

namespace {

// Silence on the line this long ends a frame, even behind a USB adapter's latency.
constexpr std::chrono::milliseconds kQuietGap{50};

}  // namespace

CServiceLink::Exchange::Exchange(CServiceLink& link, ReplyKind kind, std::stop_token stop)
    : link_(&link), lock_(link.exchangeMutex_), kind_(kind), stop_(std::move(stop))
{
    link.port_.SetStop(stop_);
}

CServiceLink::Exchange::~Exchange()
{
    // An exchange left before its reply was read.
    if (lock_.owns_lock())
        link_->ReleaseStop();
}

int CServiceLink::Exchange::SendFrame(const std::uint8_t* bytes, std::size_t length)
{
    if (!lock_.owns_lock())
        lock_.lock();
    // A gateway would pass a service frame on as a Modbus request with a CRC of its own, and a
    // device on its bus could act on it.
    refused_ = kind_ == ReplyKind::Service && !CarriesServiceProtocol(link_->DeviceName());
    withheld_ = !refused_ && (stop_.stop_requested() || !link_->SendFrame(bytes, length));
    return 0;
}

TransactionResult CServiceLink::Exchange::ReceiveServiceReply(IReplyStore& store, std::size_t expected)
{
    return Finish(ReplyKind::Service, store, expected);
}

TransactionResult CServiceLink::Exchange::ReceiveModbusReply(IReplyStore& store, std::size_t expected)
{
    return Finish(ReplyKind::Modbus, store, expected);
}

TransactionResult CServiceLink::Exchange::Finish(ReplyKind kind, IReplyStore& store, std::size_t expected)
{
    if (!lock_.owns_lock())
        lock_.lock();
    const TransactionResult r = refused_    ? result::kServiceNotCarried
                                : withheld_ ? result::kStopped
                                            : link_->Receive(kind, store, expected);
    link_->Count(r, link_->readAt_ - link_->sentAt_);
    if (const auto trace = link_->Trace())
        trace->Result(ILinkTrace::Clock::now(), r);
    link_->ReleaseStop();
    lock_.unlock();
    link_->Report(kind, r);
    return r;
}

CServiceLink::CServiceLink(IPrompts& prompts, const StringTable& strings)
    : prompts_(prompts), strings_(strings), deviceName_(PortDevicePath(1))
{
}

int CServiceLink::OpenPort()
{
    std::unique_lock lock(exchangeMutex_);
    if (port_.IsOpen()) {
        lock.unlock();
        ShowPortMessage(ids::kPortAlreadyOpen, {}, ids::kCaptionError, false);
        return 0;
    }
    if (OpenLocked()) {
        ReportRs485Refusal(lock);
        return 1;
    }
    const std::uint32_t error = port_.GetError();
    const std::string farEndSaid = port_.FarEndSaid();
    lock.unlock();
    ShowPortMessage(ids::kPortOpenFailed, {error}, ids::kCaptionError, false,
                    PortAccessHint(static_cast<int>(error), DeviceName(), strings_, farEndSaid));
    return 0;
}

bool CServiceLink::OpenLocked()
{
    if (port_.Open(DeviceName(), ServiceLineSettings(), ServiceTimeouts(ReplyTimeout()), kServiceQueueSize) != 1)
        return false;
    portTimeoutMs_ = ReplyTimeout();
    portOpen_ = true;
    goneReported_ = false;
    reconnect_ = false;
    return true;
}

void CServiceLink::ReconnectDroppedLocked()
{
    if (port_.HungUp() && IsNetworkPortName(DeviceName())) {
        reconnectLine_ = port_.AppliedLine();
        port_.GetTimeouts(reconnectTimeouts_);
        port_.Close();
        portOpen_ = false;
        reconnect_ = true;
    }
    // A connection that could not be made again is tried again at the next request.
    if (!reconnect_ || !OpenLocked())
        return;
    if (port_.Reconfigure(reconnectLine_, reconnectTimeouts_, kServiceQueueSize) == 1)
        portTimeoutMs_ = reconnectTimeouts_.readTotalConstant;
}

bool CServiceLink::TryUsePort(const std::function<void(CCSerial&)>& use, std::uint32_t& openError,
                              std::string& farEndSaid, std::stop_token stop)
{
    std::unique_lock lock(exchangeMutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    if (port_.IsOpen() && port_.HungUp()) {
        port_.Close();
        portOpen_ = false;
    }
    openError = port_.IsOpen() || OpenLocked() ? 0 : port_.GetError();
    farEndSaid = openError != 0 ? port_.FarEndSaid() : std::string();
    if (openError == 0) {
        port_.SetStop(std::move(stop));
        SettleLine();
        use(port_);
        ReleaseStop();
    }
    ReportRs485Refusal(lock);
    return true;
}

int CServiceLink::ClosePort()
{
    std::unique_lock lock(exchangeMutex_);
    const int closed = port_.Close();
    portOpen_ = false;
    reconnect_ = false;
    if (closed == 1)
        return 1;
    const std::uint32_t error = port_.GetError();
    lock.unlock();
    ShowPortMessage(ids::kPortCloseFailed, {error}, ids::kCaptionError, false,
                    SystemErrorLine(static_cast<int>(error)));
    return static_cast<int>(error);
}

void CServiceLink::Shutdown()
{
    const int closed = ClosePort();
    if (closed != 1)
        prompts_.ShowMessage({PortFailureText(strings_, PortFailure::CloseAtExit, GetPortNumber(), DeviceName(), closed),
                              strings_.Text(ids::kCaptionWarning), MessageIcon::Error, true});
}

int CServiceLink::SetPort(int number, std::string_view devicePath)
{
    std::lock_guard lock(stateMutex_);
    portNumber_ = number > 0 ? number : 1;
    deviceName_ = devicePath.empty() ? PortDevicePath(portNumber_) : std::string(devicePath);
    return portNumber_;
}

int CServiceLink::GetPortNumber() const
{
    std::lock_guard lock(stateMutex_);
    return portNumber_;
}

std::string CServiceLink::DeviceName() const
{
    std::lock_guard lock(stateMutex_);
    return deviceName_;
}

bool CServiceLink::IsPortOpen() const
{
    return portOpen_;
}

void CServiceLink::SetReplyTimeout(std::uint32_t milliseconds)
{
    std::lock_guard lock(stateMutex_);
    replyTimeoutMs_ = milliseconds;
}

void CServiceLink::ApplyReplyTimeout(std::uint32_t milliseconds)
{
    SetReplyTimeout(milliseconds);
    ApplyPortTimeout(milliseconds);
}

std::uint32_t CServiceLink::ReplyTimeout() const
{
    std::lock_guard lock(stateMutex_);
    return replyTimeoutMs_;
}

void CServiceLink::ApplyPortTimeout(std::uint32_t milliseconds)
{
    std::lock_guard lock(exchangeMutex_);
    if (!port_.IsOpen())
        return;
    SerialTimeouts timeouts;
    port_.GetTimeouts(timeouts);
    timeouts.readTotalConstant = milliseconds;
    port_.SetTimeouts(timeouts);
    portTimeoutMs_ = milliseconds;
}

std::uint32_t CServiceLink::PortReplyTimeout() const
{
    return portOpen_ ? portTimeoutMs_.load() : ReplyTimeout();
}

void CServiceLink::SetPreReadPause(std::chrono::milliseconds pause)
{
    std::lock_guard lock(exchangeMutex_);
    preReadPause_ = pause;
    port_.SetPreReadPause(fast_ ? std::chrono::milliseconds(0) : pause);
}

void CServiceLink::SetFastTransfers(bool on)
{
    std::lock_guard lock(exchangeMutex_);
    fast_ = on;
    port_.SetPreReadPause(on ? std::chrono::milliseconds(0) : preReadPause_);
}

void CServiceLink::SetRs485Mode(Rs485Mode mode)
{
    std::unique_lock lock(exchangeMutex_);
    rs485Mode_ = mode;
    port_.SetRs485Mode(mode);
    ReportRs485Refusal(lock);
}

Rs485Mode CServiceLink::Rs485InForce()
{
    std::lock_guard lock(exchangeMutex_);
    return port_.Rs485InForce();
}

void CServiceLink::ReportRs485Refusal(std::unique_lock<std::mutex>& lock)
{
    const int refusal = port_.TakeRs485Refusal();
    const int textId = port_.GetRs485Mode() == Rs485Mode::Kernel ? ids::kRs485KernelRefused : ids::kRs485RtsRefused;
    lock.unlock();
    if (refusal != 0)
        Tell(FormatText(strings_.Text(textId), {DeviceName()}) + SystemErrorLine(refusal), ids::kCaptionWarning,
             MessageIcon::Warning);
}

void CServiceLink::SetWaitHook(std::function<void()> hook)
{
    std::lock_guard lock(exchangeMutex_);
    port_.SetWaitHook(std::move(hook));
}

int CServiceLink::ReconfigureLine(const LineSettings& settings)
{
    const SerialTimeouts timeouts = ServiceTimeouts(ReplyTimeout());
    std::lock_guard lock(exchangeMutex_);
    const int done = port_.Reconfigure(settings, timeouts, kServiceQueueSize);
    if (done == 1)
        portTimeoutMs_ = timeouts.readTotalConstant;
    return done;
}

bool CServiceLink::UsePort(const std::function<void(CCSerial&)>& use, std::stop_token stop)
{
    std::lock_guard lock(exchangeMutex_);
    ReconnectDroppedLocked();
    if (!port_.IsOpen())
        return false;
    port_.SetStop(std::move(stop));
    SettleLine();
    use(port_);
    ReleaseStop();
    return true;
}

LineSettings CServiceLink::LineInForce()
{
    std::lock_guard lock(exchangeMutex_);
    return port_.AppliedLine();
}

void CServiceLink::SetTrace(std::shared_ptr<ILinkTrace> trace)
{
    std::lock_guard lock(traceMutex_);
    trace_ = std::move(trace);
}

TransactionResult CServiceLink::Transact(IReplyStore& store, const ServiceRequest& request)
{
    std::array<std::uint8_t, kRequestBufferSize> frame{};
    const std::size_t length = BuildServiceRequest(request, frame);
    if (length == 0 || ServiceReplyLength(request) > kServiceReceiveSize) {
        Report(ReplyKind::Service, result::kReplyInvalidQuantity);
        return result::kReplyInvalidQuantity;
    }
    Exchange exchange = BeginExchange(ReplyKind::Service);
    exchange.SendFrame(frame.data(), length);
    return exchange.ReceiveServiceReply(store, ServiceReplyLength(request));
}

std::string CServiceLink::LastFrameLog() const
{
    std::lock_guard lock(stateMutex_);
    return lastFrameLog_;
}

std::string CServiceLink::StatusText() const
{
    std::lock_guard lock(stateMutex_);
    return statusText_;
}

bool CServiceLink::SendFrame(const std::uint8_t* bytes, std::size_t length)
{
    // Nothing longer than the request area is ever sent: the checks of the reply read the
    // request back from there.
    length = std::min(length, requestBuffer_.size());
    if (fast_) {
        // Without the pre-read pause nothing else keeps the module's last reply and this request
        // apart on the line.
        std::this_thread::sleep_until(lastReceive_ + FrameGap(port_.AppliedLine().baudRate));
    }
    ReconnectDroppedLocked();
    SettleLine();
    if (port_.Stopped())
        return false;
    std::copy_n(bytes, length, requestBuffer_.begin());
    sentLength_ = length;
    SetLastFrameLog(FormatFrameLog(requestBuffer_.data(), length, FrameLogMode::Hex, "Tx : "));
    if (const auto trace = Trace())
        trace->Frame(ILinkTrace::Clock::now(), FrameDirection::Tx, {requestBuffer_.data(), length});
    // On a network port this also finds a connection the far end has closed meanwhile: the
    // request is then not sent, and the exchange tells that the device has gone.
    port_.PurgeRx();
    sentAt_ = std::chrono::steady_clock::now();
    port_.Write(requestBuffer_.data(), length);
    return true;
}

void CServiceLink::ReleaseStop()
{
    if (port_.Stopped())
        unsettledUntil_ = std::max(unsettledUntil_, port_.LateUntil());
    port_.SetStop({});
}

void CServiceLink::SettleLine()
{
    const auto now = std::chrono::steady_clock::now();
    if (now >= unsettledUntil_ || !port_.IsOpen())
        return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(unsettledUntil_ - now);
    std::uint8_t first = 0;
    if (port_.ReadUntilQuiet(&first, 1, left, left) == 1)
        port_.DrainUntilQuiet(kQuietGap, std::chrono::milliseconds(ReplyTimeout()));
    if (!port_.Stopped())
        unsettledUntil_ = {};
}

TransactionResult CServiceLink::Receive(ReplyKind kind, IReplyStore& store, std::size_t expected)
{
    const bool service = kind == ReplyKind::Service;
    // Room for the reply and for the echo of the longest request in front of it.
    std::array<std::uint8_t, kServiceReceiveSize + kRequestBufferSize> buffer{};
    const std::size_t areaSize = service ? kServiceReceiveSize : kModbusReceiveSize;
    // A reply longer than the receive area is never read: the request asked for too much.
    const bool fits = expected <= areaSize;
    // An echo that is sure to come is read with the reply, within the same time-out.
    const std::size_t sureEcho = echoMode_ == EchoMode::On ? sentLength_ : 0;
    const bool whole = fits && port_.Read(buffer.data(), sureEcho + expected) != 0;
    const std::size_t echo = whole ? EchoInFront(kind, buffer, expected) : 0;
    readAt_ = lastReceive_ = ILinkTrace::Clock::now();
    if (port_.Stopped()) {
        // The wait was cut short, not answered: the reply may still come, a Modbus one as late as
        // the drain after a time-out would wait for it (below). The next use of the port drops
        // it. The last exchange's texts stay: nothing has happened since.
        const auto drain = service ? std::chrono::milliseconds(0) : std::chrono::milliseconds(portTimeoutMs_.load());
        unsettledUntil_ = std::max(unsettledUntil_, port_.LateUntil() + drain);
        return result::kStopped;
    }
    const std::span<const std::uint8_t> reply(buffer.data() + echo, whole ? expected : 0);
    {
        std::lock_guard lock(stateMutex_);
        lastFrameLog_ = FormatFrameLog(reply.data(), reply.size(), FrameLogMode::Hex, "Rx : ");
        statusText_.clear();
        statistics_.echoesDropped += echo != 0 ? 1 : 0;
    }
    if (const auto trace = Trace())
        trace->Frame(lastReceive_, FrameDirection::Rx, reply);
    if (!fits)
        return result::kReplyInvalidQuantity;
    // A connection that could not be made again is still the device that has gone.
    if (port_.HungUp() || reconnect_) {
        std::lock_guard lock(stateMutex_);
        goneWords_ = port_.FarEndSaid();
        return result::kDeviceGone;
    }

    // An adapter that must echo but sent something else in front of the reply has garbled the line.
    const bool echoMissing = sureEcho != 0 && echo == 0 && whole;
    const TransactionResult r = echoMissing ? result::kIncompleteFrame
                                : service   ? CheckServiceReply(requestBuffer_, reply)
                                            : CheckModbusReply(requestBuffer_, reply);
    if (r != result::kSuccess) {
        // A reply that came late or broken may still be arriving; the next request must not
        // read it as its own. A slow Modbus slave may answer long after the time-out, and the
        // next block asked for has the same length: it gets one whole time-out more, and what
        // came meanwhile is dropped (libmodbus recovers so).
        const auto timeout = std::chrono::milliseconds(portTimeoutMs_.load());
        if (!service && r == result::kNoConnection)
            port_.DrainUntilQuiet(timeout, timeout);
        else
            port_.DrainUntilQuiet(kQuietGap, std::chrono::milliseconds(ReplyTimeout()));
        lastReceive_ = std::chrono::steady_clock::now();
        return r;
    }
    if (service)
        StoreServiceReply(store, reply);
    else
        StoreModbusReply(store, requestBuffer_, reply);
    return r;
}

std::size_t CServiceLink::EchoInFront(ReplyKind kind, std::span<std::uint8_t> input, std::size_t expected)
{
    const std::span<const std::uint8_t> request(requestBuffer_.data(), sentLength_);
    const auto copyAt = [&](std::size_t length) {
        return std::equal(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(length), input.begin());
    };
    if (echoMode_ == EchoMode::On)
        return copyAt(request.size()) ? request.size() : 0;
    if (echoMode_ == EchoMode::Off || !copyAt(std::min(request.size(), expected)))
        return 0;
    // The input begins like the request. When those bytes would pass as the reply (a write
    // answered by its own frame), only more bytes soon after them tell an echo; a reply that
    // does not follow within the silence that ends a frame leaves the copy as the reply. When
    // they would not pass, the rest of the echo and the reply behind it get the whole time-out.
    const std::span<const std::uint8_t> asReply(input.data(), expected);
    const TransactionResult alone = kind == ReplyKind::Service ? CheckServiceReply(request, asReply)
                                                               : CheckModbusReply(request, asReply);
    const bool passes = alone == result::kSuccess || alone == result::kReloadSuccessful;
    std::uint8_t* rest = input.data() + expected;
    const std::size_t more =
        passes ? port_.ReadUntilQuiet(rest, request.size(), kQuietGap, std::chrono::milliseconds(ReplyTimeout()))
               : static_cast<std::size_t>(port_.ReadOn(rest, request.size()));
    return more == request.size() && copyAt(request.size()) ? request.size() : 0;
}

void CServiceLink::Report(ReplyKind kind, TransactionResult r)
{
    // Every exchange after an unplug fails the same way; one message says it.
    if (r == result::kSuccess || r == result::kStopped || (r == result::kDeviceGone && goneReported_.exchange(true)))
        return;
    Tell(FailureText(kind, r), MessageForResult(kind, r).captionId, MessageIcon::Error);
}

std::string CServiceLink::FailureText(ReplyKind kind, TransactionResult r) const
{
    if (r == result::kDeviceGone && IsNetworkPortName(DeviceName())) {
        const std::string device = DeviceName();
        std::string words;
        {
            std::lock_guard lock(stateMutex_);
            words = goneWords_;
        }
        return FormatText(strings_.Text(ids::kNetworkConnectionLost), {device}) + FarEndHint(device, words, strings_);
    }
    return ResultText(kind, r, strings_);
}

void CServiceLink::Tell(const std::string& text, int captionId, MessageIcon icon)
{
    if (messageBoxSwitch_) {
        {
            std::lock_guard lock(stateMutex_);
            statusText_ = text;
        }
        prompts_.PlaySound(SoundKind::Warning);
        return;
    }
    prompts_.ShowMessage({text, strings_.Text(captionId), icon, true});
}

void CServiceLink::ShowPortMessage(int textId, std::initializer_list<FormatArg> args, int captionId, bool systemModal,
                                   const std::string& more)
{
    prompts_.ShowMessage({FormatText(strings_.Text(textId), args) + more, strings_.Text(captionId), MessageIcon::Error,
                          systemModal});
}

void CServiceLink::SetLastFrameLog(std::string line)
{
    std::lock_guard lock(stateMutex_);
    lastFrameLog_ = std::move(line);
}

ExchangeStatistics CServiceLink::Statistics() const
{
    std::lock_guard lock(stateMutex_);
    return statistics_;
}

void CServiceLink::ResetStatistics()
{
    std::lock_guard lock(stateMutex_);
    statistics_ = {};
}

void CServiceLink::Count(TransactionResult result, std::chrono::steady_clock::duration roundTrip)
{
    std::lock_guard lock(stateMutex_);
    ExchangeStatistics& s = statistics_;
    if (result == result::kStopped)
        return;  // no failure, and no exchange either
    ++s.exchanges;
    if (result == result::kNoConnection || result == result::kDeviceGone) {
        ++(result == result::kNoConnection ? s.timeouts : s.otherFailures);
        return;  // no reply, no round trip
    }
    if (result == result::kReplyCrcError)
        ++s.crcFailures;
    else if (result != result::kSuccess)
        ++s.otherFailures;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(roundTrip);
    s.totalRoundTrip += micros;
    s.longestRoundTrip = std::max(s.longestRoundTrip, micros);
}

std::shared_ptr<ILinkTrace> CServiceLink::Trace() const
{
    std::lock_guard lock(traceMutex_);
    return trace_;
}

}  // namespace qtm
