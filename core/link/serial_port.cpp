#include "link/serial_port.h"

#include "link/custom_baud.h"
#include "link/port_access.h"
#include "link/tcp_connection.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <span>
#include <sys/socket.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace qtm {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kNoWait = std::numeric_limits<std::uint32_t>::max();

// The driver's RS-485 mode raises RTS this long before the first bit, for the transceiver to
// come on; it drops RTS as the last stop bit leaves, without a delay after it: a module may
// answer within a few character times, and a driver still on would swallow the reply's start.
constexpr std::uint32_t kDriverOnBeforeSendMs = 1;
constexpr std::uint32_t kDriverOnAfterSendMs = 0;

// A pseudo-terminal refuses what only a real UART has (modem lines); that is not a failure.
bool NotForThisTty()
{
    return errno == EINVAL || errno == ENOTTY;
}

speed_t StandardSpeed(std::uint32_t baud)
{
    struct Entry {
        std::uint32_t baud;
        speed_t speed;
    };
    static constexpr Entry kSpeeds[] = {
        {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const Entry& e : kSpeeds)
        if (e.baud == baud)
            return e.speed;
    return B0;
}

tcflag_t CharacterSize(std::uint8_t dataBits)
{
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

// The errors by which a tty says its device is gone (EIO on a pseudo-terminal whose master has
// closed, ENXIO or ENODEV on an unplugged adapter), and a socket that its connection has dropped.
bool DeviceIsGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == ECONNRESET || error == EPIPE ||
           error == ETIMEDOUT || error == ECONNABORTED || error == ENOTCONN || error == EHOSTUNREACH;
}

// How long a write of `count` bytes may take: its time-outs, or with none set the bytes' time on
// the wire and a second more, so that a line held by flow control cannot hang the caller.
std::chrono::milliseconds WriteTime(const SerialTimeouts& t, std::uint32_t baudRate, std::size_t count)
{
    std::uint64_t totalMs = static_cast<std::uint64_t>(t.writeTotalMultiplier) * count + t.writeTotalConstant;
    if (totalMs == 0) {
        const std::uint64_t baud = std::max<std::uint32_t>(baudRate, 50);
        totalMs = count * 11 * 1000 / baud + 1000;
    }
    return std::chrono::milliseconds(totalMs);
}

// Milliseconds left until `deadline`, for poll(); 0 once it has passed.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
}

// What a far end said, as a line that a message can quote: printable ASCII only, each run of
// other bytes (line ends, telnet leftovers) one blank, at most kFarEndWordsMax characters.
constexpr std::size_t kFarEndWordsMax = 120;

std::string FarEndWords(const std::vector<std::uint8_t>& bytes)
{
    std::string words;
    for (const std::uint8_t b : bytes) {
        const bool printable = b > ' ' && b < 0x7F;
        if (printable)
            words += static_cast<char>(b);
        else if (!words.empty() && words.back() != ' ')
            words += ' ';
        if (words.size() >= kFarEndWordsMax)
            break;
    }
    while (!words.empty() && words.back() == ' ')
        words.pop_back();
    return words;
}

// Printable ASCII and line ends only, as a refusal's words are; a frame's bytes seldom are.
bool IsText(const std::vector<std::uint8_t>& bytes)
{
    return !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) {
        return (b >= ' ' && b < 0x7F) || b == '\r' || b == '\n' || b == '\t';
    });
}

// Waits for `events` on fd until `timeoutMs` (negative: not at all bounded), or until `wakeFd`
// (unless -1) is readable. True when fd is ready.
bool PollFor(int fd, short events, int timeoutMs, int wakeFd = -1)
{
    pollfd p[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        const int r = poll(p, wakeFd < 0 ? 1 : 2, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0 && p[0].revents != 0;
    }
}

}  // namespace

CCSerial::~CCSerial()
{
    Close();
}

bool CCSerial::Fail()
{
    error_ = static_cast<std::uint32_t>(errno);
    return false;
}

void CCSerial::DeviceFailed(bool endOfFile)
{
    if (!endOfFile)
        Fail();
    if (endOfFile || DeviceIsGone(errno))
        hungUp_ = true;
}

bool CCSerial::Apply(const termios& base, const LineSettings& settings)
{
    if (settings.dataBits < 5 || settings.dataBits > 8) {
        errno = EINVAL;
        return Fail();
    }
    termios t = base;
    // Raw, 8-bit clean input and output: the frames are binary. Hardware flow control stays as
    // the device had it; software flow control would swallow 0x11 and 0x13, so it goes.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                        IXOFF | IXANY | INPCK);
    if (settings.parityCheck)
        t.c_iflag |= INPCK;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
    // RTS switching the driver is the program's alone: flow control would raise it to receive.
    if (rs485Mode_ == Rs485Mode::Rts)
        t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD | CharacterSize(settings.dataBits);
    if (settings.parity != Parity::None)
        t.c_cflag |= PARENB;
    if (settings.parity == Parity::Odd)
        t.c_cflag |= PARODD;
    if (settings.stopBits == StopBits::Two)
        t.c_cflag |= CSTOPB;
    // VMIN = VTIME = 0: read() never blocks; poll() does the waiting against our time-outs.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;

    const speed_t speed = StandardSpeed(settings.baudRate);
    if (speed != B0) {
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
    }
    if (tcsetattr(fd_, TCSANOW, &t) != 0)
        return Fail();
    if (speed == B0 && !SetCustomBaud(fd_, settings.baudRate))
        return Fail();

    int lines = 0;
    if (settings.dtrOn)
        lines |= TIOCM_DTR;
    if (settings.rtsOn && rs485Mode_ != Rs485Mode::Rts)
        lines |= TIOCM_RTS;
    if (lines != 0 && ioctl(fd_, TIOCMBIS, &lines) != 0 && !NotForThisTty())
        return Fail();
    applied_ = settings;
    return true;
}

void CCSerial::RecordTimeouts(const SerialTimeouts& timeouts)
{
    // The time-outs in force are the ones to put back at close.
    restoreTimeouts_ = appliedTimeouts_;
    appliedTimeouts_ = timeouts;
}

bool CCSerial::ReleaseDevice()
{
    // Lift the exclusive hold first: on a pseudo-terminal it would outlive our descriptor.
    if (!Networked())
        ioctl(fd_, TIOCNXCL);
    const bool closed = close(fd_) == 0 || Fail();
    fd_ = -1;
    open_ = false;
    // What a connection left undelivered is not the next device's.
    inbox_.clear();
    inboxRead_ = 0;
    return closed;
}

int CCSerial::AbandonOpen()
{
    // The error that stopped the open is the one to report, not a later one of the clean-up.
    const std::uint32_t error = error_;
    ReleaseDevice();
    error_ = error;
    return 0;
}

int CCSerial::Open(const std::string& device, const LineSettings& settings, const SerialTimeouts& timeouts,
                   std::uint32_t /*queueSize*/)
{
    if (open_)
        return 1;
    hungUp_ = false;
    farEndSaid_.clear();
    lastHeard_.clear();
    if (IsNetworkPortName(device))
        return OpenNetwork(device, settings, timeouts);
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return Fail();

    // Nobody else may open the device while the link holds it. Root passes over TIOCEXCL, so a
    // lock on the device keeps a second program of root's off it too.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            errno = EBUSY;
        Fail();
        return AbandonOpen();
    }
    const bool ok = (ioctl(fd_, TIOCEXCL) == 0 || NotForThisTty() || Fail()) &&
                    (tcgetattr(fd_, &restoreTermios_) == 0 || Fail()) && Apply(restoreTermios_, settings);
    if (!ok)
        return AbandonOpen();
    RecordTimeouts(timeouts);
    // A tty has no event mask: poll() waits for exactly what each call needs.
    if (tcflush(fd_, TCIOFLUSH) != 0) {
        Fail();
        return AbandonOpen();
    }
    open_ = true;
    StartDirection();
    return 1;
}

int CCSerial::OpenNetwork(const std::string& name, const LineSettings& settings, const SerialTimeouts& timeouts)
{
    const auto endpoint = ParseNetworkPortName(name);
    if (!endpoint) {
        errno = EINVAL;
        return Fail();
    }
    fd_ = ConnectTcp(*endpoint, kConnectTimeout, waitHook_);
    if (fd_ < 0)
        return Fail();
    codec_ = MakeStreamCodec(endpoint->kind);
    open_ = true;
    std::vector<std::uint8_t> greeting;
    codec_->Greet(greeting);
    const bool opened = SendCommands(greeting) && AwaitAgreement() && Reconfigure(settings, timeouts, 0) == 1;
    // A device server that turns the connection away (it serves one client at a time and another
    // holds it) says so before it closes: the failure to name is its words, not the broken pipe
    // that a write into the closed connection met.
    if (TurnedAway() || !opened) {
        const std::uint32_t error = error_;
        Close();
        error_ = error;
        return 0;
    }
    return 1;
}

int CCSerial::Close()
{
    if (fd_ < 0)
        return 1;
    if (Networked()) {
        // Nothing on a connection is the device's to take back.
        ReleaseDevice();
        codec_.reset();
        return 1;
    }
    // A failed purge is remembered but does not stop the device from getting its settings back.
    if (!hungUp_ && tcflush(fd_, TCIOFLUSH) != 0)
        DeviceFailed(false);
    if (!hungUp_)
        EndDirection();
    const bool restored = hungUp_ || tcsetattr(fd_, TCSANOW, &restoreTermios_) == 0;
    if (!restored)
        DeviceFailed(false);
    appliedTimeouts_ = restoreTimeouts_;
    const bool released = ReleaseDevice();
    // A device that is gone has no settings to take back, whether an exchange saw it go (the
    // module died after its last reply) or only this close does.
    if (hungUp_)
        return 1;
    return restored && released ? 1 : 0;
}

int CCSerial::Read(std::uint8_t* buffer, std::size_t n)
{
    // Nothing to read is not worth a wait, and the caller's buffer may have no room at all.
    if (!open_ || n == 0)
        return 0;
    if (preReadPause_.count() > 0)
        Pause(preReadPause_);
    return ReadOn(buffer, n);
}

int CCSerial::ReadOn(std::uint8_t* buffer, std::size_t n)
{
    if (!open_ || n == 0)
        return 0;
    const SerialTimeouts& t = appliedTimeouts_;
    const std::uint64_t totalMs =
        static_cast<std::uint64_t>(t.readTotalMultiplier) * n + t.readTotalConstant;
    const auto deadline = Clock::now() + std::chrono::milliseconds(totalMs);
    // A read interval bounds the gap between two bytes once the first one is in.
    const bool gapBounded = t.readIntervalTimeout != 0 && t.readIntervalTimeout != kNoWait;
    const int gapMs = static_cast<int>(std::min<std::uint32_t>(t.readIntervalTimeout, std::numeric_limits<int>::max()));

    std::size_t got = 0;
    while (got < n) {
        // Without any total time-out only the bytes already there are taken, so that a zero
        // time-out can never hang the caller.
        int waitMs = totalMs > 0 ? MillisecondsLeft(deadline) : 0;
        if (gapBounded && got > 0)
            waitMs = totalMs > 0 ? std::min(waitMs, gapMs) : gapMs;
        if (!WaitForInput(waitMs))
            break;
        const ssize_t r = ReadSome(buffer + got, n - got);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
        } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The other end hung up (EIO on a pty whose master is gone) or the device failed.
            DeviceFailed(r == 0);
            break;
        }
    }
    return got == n ? static_cast<int>(n) : 0;
}

int CCSerial::Write(const std::uint8_t* bytes, std::size_t count)
{
    if (!open_ || fd_ < 0 || count == 0)
        return 0;
    if (Networked()) {
        if (hungUp_)
            return 0;
        std::vector<std::uint8_t> wire;
        codec_->Encode(std::span(bytes, count), wire);
        SendWire(wire, Clock::now() + WriteTime(appliedTimeouts_, applied_.baudRate, wire.size()));
        return 0;
    }
    PurgeTx();
    const bool switchRts = rs485InForce_ == Rs485Mode::Rts;
    if (switchRts)
        lines_->SetRts(fd_, true);

    const auto deadline = Clock::now() + WriteTime(appliedTimeouts_, applied_.baudRate, count);

    std::size_t sent = 0;
    while (sent < count) {
        const ssize_t w = WriteSome(bytes + sent, count - sent);
        if (w > 0) {
            sent += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR) {
            DeviceFailed(false);
            break;
        }
        if (!WaitFor(POLLOUT, MillisecondsLeft(deadline)))
            break;
    }
    if (sent < count) {
        // A tty has no error state to clear: dropping what is left queued is all there is.
        PurgeTx();
    } else if (switchRts) {
        // Written is not sent: the driver stays on until the last stop bit has left.
        lines_->Drain(fd_);
    }
    if (switchRts)
        lines_->SetRts(fd_, false);
    return 0;
}

void CCSerial::SetRs485Mode(Rs485Mode mode)
{
    if (!open_ || Networked()) {
        rs485Mode_ = mode;
        return;
    }
    EndDirection();
    rs485Mode_ = mode;
    // The line settings follow the mode (RTS and flow control are the program's with rts).
    termios current{};
    if (tcgetattr(fd_, &current) == 0)
        Apply(current, applied_);
    StartDirection();
}

int CCSerial::TakeRs485Refusal()
{
    return std::exchange(rs485Refusal_, 0);
}

void CCSerial::StartDirection()
{
    rs485InForce_ = Rs485Mode::Off;
    rs485Refusal_ = 0;
    restoreKernelRs485_ = false;
    if (rs485Mode_ == Rs485Mode::Off)
        return;
    serial_rs485 found{};
    const bool known = lines_->GetKernelRs485(fd_, found);
    const bool kernelOn = known && (found.flags & SER_RS485_ENABLED) != 0;
    if (!known)
        found = {};

    switch (rs485Mode_) {
    case Rs485Mode::Kernel: {
        serial_rs485 wanted = found;
        wanted.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
        wanted.flags &= ~static_cast<decltype(wanted.flags)>(SER_RS485_RTS_AFTER_SEND);
        wanted.delay_rts_before_send = kDriverOnBeforeSendMs;
        wanted.delay_rts_after_send = kDriverOnAfterSendMs;
        if (!lines_->SetKernelRs485(fd_, wanted)) {
            rs485Refusal_ = errno;
            return;
        }
        foundKernelRs485_ = found;
        restoreKernelRs485_ = true;
        rs485InForce_ = Rs485Mode::Kernel;
        return;
    }
    case Rs485Mode::Rts:
        // The driver's own RS-485 mode would drive RTS as well: it rests while the program does.
        if (kernelOn) {
            serial_rs485 resting = found;
            resting.flags &= ~static_cast<decltype(resting.flags)>(SER_RS485_ENABLED);
            if (lines_->SetKernelRs485(fd_, resting)) {
                foundKernelRs485_ = found;
                restoreKernelRs485_ = true;
            }
        }
        // Listening until a frame goes out.
        if (!lines_->SetRts(fd_, false)) {
            rs485Refusal_ = errno;
            return;
        }
        rs485InForce_ = Rs485Mode::Rts;
        return;
    default:
        // Auto: the program cannot know how a board wires RTS to its driver (which level sends,
        // how long the transceiver takes); the system's own set-up does, and a driver left as it
        // is keeps working as it did. An RS-232 line, or an adapter that switches by itself,
        // wants nothing at all.
        if (kernelOn)
            rs485InForce_ = Rs485Mode::Kernel;
        return;
    }
}

void CCSerial::EndDirection()
{
    if (restoreKernelRs485_)
        lines_->SetKernelRs485(fd_, foundKernelRs485_);
    restoreKernelRs485_ = false;
    rs485InForce_ = Rs485Mode::Off;
}

std::size_t CCSerial::DrainUntilQuiet(std::chrono::milliseconds gap, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    std::size_t dropped = 0;
    std::uint8_t scratch[256];
    for (;;) {
        const std::size_t got =
            ReadUntilQuiet(scratch, sizeof scratch, gap, std::chrono::milliseconds(MillisecondsLeft(deadline)));
        dropped += got;
        if (got < sizeof scratch)
            break;
    }
    PurgeRx();
    return dropped;
}

std::size_t CCSerial::ReadUntilQuiet(std::uint8_t* buffer, std::size_t n, std::chrono::milliseconds gap,
                                     std::chrono::milliseconds limit)
{
    if (!open_)
        return 0;
    const auto deadline = Clock::now() + limit;
    std::size_t got = 0;
    while (got < n) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0 || !WaitForInput(std::min(left, static_cast<int>(gap.count()))))
            break;
        const ssize_t r = ReadSome(buffer + got, n - got);
        if (r > 0)
            got += static_cast<std::size_t>(r);
        else if (r == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return got;
}

bool CCSerial::WaitFor(short events, int timeoutMs, int wakeFd)
{
    if (events == POLLIN && Networked() && inboxRead_ < inbox_.size())
        return true;
    if (!waitHook_)
        return PollFor(fd_, events, timeoutMs, wakeFd);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int left = MillisecondsLeft(deadline);
        if (PollFor(fd_, events, std::min(left, static_cast<int>(kWaitSlice.count())), wakeFd))
            return true;
        if (left == 0 || (wakeFd >= 0 && stop_.Requested()))
            return false;
        waitHook_();
    }
}

void CCSerial::SetStop(std::stop_token stop)
{
    stop_.Watch(std::move(stop));
    stopped_ = false;
    lateUntil_ = {};
}

bool CCSerial::WaitForInput(int timeoutMs)
{
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Bytes already there are taken even after a stop: only the wait for more is cut short.
    const bool stopped = stop_.Requested();
    if (WaitFor(POLLIN, stopped ? 0 : timeoutMs, stop_.Fd()))
        return true;
    if (stopped || stop_.Requested()) {
        stopped_ = true;
        lateUntil_ = std::max(lateUntil_, until);
    }
    return false;
}

void CCSerial::Sleep(Clock::duration duration)
{
    if (stop_.Fd() < 0) {
        std::this_thread::sleep_for(duration);
        return;
    }
    pollfd wake{stop_.Fd(), POLLIN, 0};
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
    while (poll(&wake, 1, static_cast<int>(ms)) < 0 && errno == EINTR) {
    }
}

void CCSerial::Pause(std::chrono::milliseconds duration)
{
    const auto end = Clock::now() + duration;
    // With nobody to share the wait with, one sleep: every extra wake-up only adds its latency.
    if (!waitHook_) {
        Sleep(duration);
        return;
    }
    for (auto now = Clock::now(); now < end && !stop_.Requested(); now = Clock::now()) {
        Sleep(std::min<Clock::duration>(end - now, kWaitSlice));
        waitHook_();
    }
}

int CCSerial::Reconfigure(const LineSettings& settings, const SerialTimeouts& timeouts, std::uint32_t /*queueSize*/)
{
    if (fd_ < 0) {
        errno = EBADF;
        return Fail();
    }
    if (Networked()) {
        std::vector<std::uint8_t> commands;
        codec_->SetLine(settings, commands);
        if (!SendCommands(commands))
            return 0;
        applied_ = settings;
        RecordTimeouts(timeouts);
        return 1;
    }
    termios current{};
    if (tcgetattr(fd_, &current) != 0)
        return Fail();
    restoreTermios_ = current;
    if (!Apply(current, settings))
        return 0;
    RecordTimeouts(timeouts);
    return 1;
}

int CCSerial::GetTimeouts(SerialTimeouts& timeouts)
{
    if (fd_ < 0) {
        errno = EBADF;
        return Fail();
    }
    restoreTimeouts_ = appliedTimeouts_;
    timeouts = appliedTimeouts_;
    return 1;
}

int CCSerial::SetTimeouts(const SerialTimeouts& timeouts)
{
    if (fd_ < 0) {
        errno = EBADF;
        return Fail();
    }
    RecordTimeouts(timeouts);
    return 1;
}

bool CCSerial::PurgeRx()
{
    return open_ && (DropInput() || Fail());
}

bool CCSerial::PurgeTx()
{
    return open_ && (DropOutput() || Fail());
}

ssize_t CCSerial::ReadSome(std::uint8_t* buffer, std::size_t n)
{
    if (!Networked())
        return ::read(fd_, buffer, n);
    if (inboxRead_ == inbox_.size()) {
        inbox_.clear();
        inboxRead_ = 0;
    }
    // The far end's own talk (a negotiation, a notification) decodes to nothing for the reader.
    while (inbox_.empty()) {
        std::uint8_t wire[512];
        const ssize_t r = recv(fd_, wire, sizeof wire, MSG_DONTWAIT);
        if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            const int error = errno;
            NoteClosed();
            errno = error;
        }
        if (r <= 0)
            return r;
        AcknowledgeAtOnce(fd_);
        std::vector<std::uint8_t> answer;
        codec_->Decode(std::span(wire, static_cast<std::size_t>(r)), inbox_, answer);
        SendCommands(answer);
        // What it said last: the newest bytes, as many as a message could quote.
        lastHeard_.insert(lastHeard_.end(), inbox_.begin(), inbox_.end());
        if (lastHeard_.size() > kFarEndWordsMax)
            lastHeard_.erase(lastHeard_.begin(), lastHeard_.end() - kFarEndWordsMax);
    }
    const std::size_t count = std::min(n, inbox_.size() - inboxRead_);
    std::copy_n(inbox_.begin() + static_cast<std::ptrdiff_t>(inboxRead_), count, buffer);
    inboxRead_ += count;
    return static_cast<ssize_t>(count);
}

ssize_t CCSerial::WriteSome(const std::uint8_t* bytes, std::size_t count)
{
    return Networked() ? SendSome(fd_, bytes, count) : ::write(fd_, bytes, count);
}

bool CCSerial::SendWire(const std::vector<std::uint8_t>& wire, Clock::time_point deadline)
{
    std::size_t sent = 0;
    while (sent < wire.size()) {
        const ssize_t w = WriteSome(wire.data() + sent, wire.size() - sent);
        if (w > 0) {
            sent += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR) {
            DeviceFailed(false);
            return false;
        }
        if (!WaitFor(POLLOUT, MillisecondsLeft(deadline))) {
            errno = ETIMEDOUT;
            return Fail();
        }
    }
    return true;
}

bool CCSerial::SendCommands(std::vector<std::uint8_t>& wire)
{
    return wire.empty() || SendWire(wire, Clock::now() + WriteTime({}, applied_.baudRate, wire.size()));
}

bool CCSerial::AwaitAgreement()
{
    // Bytes that come before it are no reply to anything: they are dropped.
    const auto deadline = Clock::now() + kAgreementTimeout;
    std::uint8_t scratch[256];
    while (!codec_->Agreed()) {
        if (!WaitFor(POLLIN, MillisecondsLeft(deadline))) {
            errno = EPROTONOSUPPORT;
            return Fail();
        }
        const ssize_t r = ReadSome(scratch, sizeof scratch);
        if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) {
            errno = r == 0 ? ECONNRESET : errno;
            return Fail();
        }
    }
    return true;
}

bool CCSerial::TurnedAway()
{
    // The end of the connection may come a moment after the words: text heard, and only text,
    // waits for it a little; anything else is a connection that lives. What comes before the
    // first request is no reply to anything: it is dropped.
    const auto until = Clock::now() + kRefusalWait;
    std::uint8_t scratch[256];
    for (;;) {
        const ssize_t r = ReadSome(scratch, sizeof scratch);
        if (r > 0 || (r < 0 && errno == EINTR))
            continue;
        if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            break;  // closed
        if (!IsText(lastHeard_) || !WaitFor(POLLIN, MillisecondsLeft(until)))
            return false;
    }
    errno = SaysThePortIsTaken(farEndSaid_) ? EBUSY : ECONNRESET;
    Fail();
    return true;
}

void CCSerial::NoteClosed()
{
    farEndSaid_ = IsText(lastHeard_) ? FarEndWords(lastHeard_) : std::string();
}

bool CCSerial::DropInput()
{
    if (!Networked())
        return tcflush(fd_, TCIFLUSH) == 0;
    // What has come is decoded and dropped, so that the far end's talk is still answered and a
    // command cut in two is not read as data; then the far end drops what it holds.
    std::uint8_t scratch[256];
    ssize_t r = 0;
    while ((r = ReadSome(scratch, sizeof scratch)) > 0) {
    }
    // A connection the far end has closed is found here, before a request goes into it.
    if (r == 0) {
        DeviceFailed(true);
        return true;
    }
    const bool failed = r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    std::vector<std::uint8_t> purge;
    codec_->Purge(PurgeQueue::Input, purge);
    return !failed && SendCommands(purge);
}

bool CCSerial::DropOutput()
{
    if (!Networked())
        return tcflush(fd_, TCOFLUSH) == 0;
    // What the connection has taken is on its way; the far end may still hold some of it.
    std::vector<std::uint8_t> purge;
    codec_->Purge(PurgeQueue::Output, purge);
    return SendCommands(purge);
}

}  // namespace qtm
