/*
 * Emulates the module behind a pseudo-terminal on its own thread. Serve waits on the master side
 * and on an eventfd, feeds the bytes into the request reader, drops a partial frame after a pause,
 * and hands each complete request to Handle. Answer builds the reply from the bus, the single
 * module's state or the service server under mutex_, draws a fault and works out a delay; Handle
 * waits that delay and then Send writes the reply. The Modbus TCP server's thread enters through
 * AnswerNetworkRequest into the same Answer, so mutex_ guards the shared state and logMutex_
 * guards the log callback. Start opens the descriptors before the thread runs, and Stop wakes and
 * joins the thread before closing them.
 */
#include "virtual_module.h"

#include "modbus_server.h"
#include "service_server.h"

#include "link/custom_baud.h"
#include "link/frame_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace qtm::sim {

namespace {

using namespace std::chrono_literals;

// A frame whose rest has not come within this time never will: drop it.
constexpr auto kFrameSilence = 50ms;
// With moving values the module measures on its own, as a real one does all the time: a request
// that comes this long or longer after the last conversion finds the sensors measured anew.
constexpr auto kMeasuringCycle = 1s;

// Whole milliseconds until `deadline`, rounded up, for poll(); 0 once it has passed.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    // Rounding up matters: with 0.3 ms left this gives 1, not 0, so poll does not spin on a zero
    // time-out before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

std::string ErrnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

VirtualModule::VirtualModule(VirtualModuleOptions options)
    : options_(std::move(options)), state_(options_.module), reader_(options_.mode)
{
    // The sensor faults are copied into the state. The TCP server is only created here; it does
    // not listen until Start.
    state_.sensorFaults = options_.faults.Sensors();
    if (!options_.bus.empty())
        bus_ = std::make_unique<ModuleBus>(options_.bus, options_.module);
    if (options_.modbusTcpPort)
        tcp_ = std::make_unique<ModbusTcpServer>([this](const Block& frame) { return AnswerNetworkRequest(frame); });
}

VirtualModule::~VirtualModule()
{
    Stop();
}

bool VirtualModule::Start(std::string* error)
{
    // On any failure this closes whatever has been opened so far, sets it back to -1 and stops the
    // TCP server, so Stop later finds nothing half-open.
    auto fail = [&](const std::string& why) {
        if (error != nullptr)
            *error = why;
        if (tcp_)
            tcp_->Stop();
        for (int* fd : {&master_, &heldSlave_, &wakeFd_}) {
            if (*fd >= 0)
                close(*fd);
            *fd = -1;
        }
        return false;
    };
    stop_ = false;
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0)
        return fail(ErrnoText("cannot open a pseudo-terminal"));
    char name[128];
    // ptsname_r yields the slave's path, which programs open as their serial port.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0)
        return fail(ErrnoText("cannot set up the pseudo-terminal"));
    devicePath_ = name;

    // A raw line from the start, so that a terminal program attached by hand does not echo
    // the replies back as requests.
    heldSlave_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (heldSlave_ < 0)
        return fail(ErrnoText("cannot open the pseudo-terminal's device"));
    termios t{};
    // If the attributes cannot be read, the line is left as it is and Start goes on.
    if (tcgetattr(heldSlave_, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(heldSlave_, TCSANOW, &t);
    }
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        return fail(ErrnoText("cannot make an event descriptor"));
    // On failure the TCP server's own message already in *error is kept.
    if (tcp_ && !tcp_->Start(*options_.modbusTcpPort, error))
        return fail(error != nullptr ? *error : std::string());

    if (!options_.linkPath.empty()) {
        struct stat st{};
        // Replace an old link, never a file that is not one.
        if (lstat(options_.linkPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
            return fail(options_.linkPath + " exists and is not a symbolic link");
        unlink(options_.linkPath.c_str());
        if (symlink(name, options_.linkPath.c_str()) != 0)
            return fail(ErrnoText(("cannot link " + options_.linkPath).c_str()));
    }
    // The thread starts last, once every descriptor it polls is valid.
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void VirtualModule::Stop()
{
    // stop_ is set before the wake-up, so the thread sees it as soon as its poll returns.
    stop_ = true;
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t w = write(wakeFd_, &one, sizeof one);
    }
    if (thread_.joinable())
        thread_.join();
    // After the device's thread, before the wake-up closes: a reply the network waits for
    // pauses on it.
    if (tcp_)
        tcp_->Stop();
    for (int* fd : {&heldSlave_, &master_, &wakeFd_}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    if (!options_.linkPath.empty()) {
        char target[256];
        // readlink does not end the text with a null, so exactly n bytes are compared. The link is
        // removed only while it still points to this module's device, so a link made by another
        // instance is kept.
        const ssize_t n = readlink(options_.linkPath.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == devicePath_)
            unlink(options_.linkPath.c_str());
    }
}

ModuleMemory VirtualModule::Memory() const
{
    std::lock_guard lock(mutex_);
    return state_.memory;
}

FirmwareUpload VirtualModule::Firmware() const
{
    std::lock_guard lock(mutex_);
    return state_.firmware;
}

void VirtualModule::SetMode(Sw1Mode mode)
{
    std::lock_guard lock(mutex_);
    reader_.SetMode(mode);
}

void VirtualModule::SetFault(RequestKind kind, Fault fault)
{
    std::lock_guard lock(mutex_);
    options_.faults.Set(kind, fault);
}

void VirtualModule::SetSensorFault(int channel, Fault fault)
{
    std::lock_guard lock(mutex_);
    // at() throws std::out_of_range for a channel outside the list of sensor faults.
    state_.sensorFaults.at(static_cast<std::size_t>(channel)) = fault;
}

void VirtualModule::DropNetworkClients()
{
    if (tcp_)
        tcp_->DropClients();
}

void VirtualModule::Change(const std::function<void(ModuleState&)>& change)
{
    std::lock_guard lock(mutex_);
    // The change runs under mutex_, which is not recursive, so it must not call this module's
    // other locking methods.
    change(state_);
}

void VirtualModule::Serve()
{
    auto lastByte = std::chrono::steady_clock::now();
    while (!stop_) {
        // Asleep until a byte comes, or until a frame begun has had its time to end.
        int timeoutMs = -1;
        {
            std::lock_guard lock(mutex_);
            if (reader_.Pending())
                timeoutMs = MillisecondsUntil(lastByte + kFrameSilence);
        }
        const short revents = WaitFor(POLLIN, timeoutMs);
        if (stop_)
            break;
        if ((revents & POLLIN) == 0) {
            // An event other than POLLIN (an error or hang-up) ends serving. Zero means a time-out
            // or the wake-up.
            if (revents != 0)
                break;  // the pseudo-terminal failed
            std::lock_guard lock(mutex_);
            // The silence is checked again because the wait may have ended early.
            if (reader_.Pending() && std::chrono::steady_clock::now() - lastByte >= kFrameSilence)
                reader_.Drop();
            continue;
        }
        std::uint8_t buffer[1024];
        // The master is non-blocking, so n <= 0 (for example EAGAIN) just goes back to waiting.
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        lastByte = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(mutex_);
            reader_.Feed({buffer, buffer + n});
        }
        // Requests that arrived together are served one after the other.
        for (;;) {
            std::optional<Request> request;
            {
                std::lock_guard lock(mutex_);
                request = reader_.Next();
            }
            if (!request)
                break;
            Handle(*request);
        }
    }
}

short VirtualModule::WaitFor(short events, int timeoutMs)
{
    pollfd p[2] = {{master_, events, 0}, {wakeFd_, POLLIN, 0}};
    // The deadline is only used when timeoutMs >= 0.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int r = poll(p, 2, timeoutMs);
        if (r < 0 && errno == EINTR) {
            // After a signal only the time still left is waited.
            if (timeoutMs >= 0)
                timeoutMs = MillisecondsUntil(deadline);
            continue;
        }
        // Once Stop has written the eventfd it stays readable, because nothing reads it, so every
        // later wait also returns 0.
        if (r <= 0 || p[1].revents != 0)
            return 0;
        return p[0].revents;
    }
}

void VirtualModule::Handle(const Request& request)
{
    const Reply reply = Answer(request, false);
    // Nothing is sent if Stop came during the pause or the module stays silent.
    if (!Pause(reply.delay) || reply.frame.empty())
        return;
    Send(reply.frame);
    Log(FormatFrameLog(reply.frame.data(), reply.frame.size(), FrameLogMode::Hex, "Tx : "));
}

Block VirtualModule::AnswerNetworkRequest(const Block& frame)
{
    {
        std::lock_guard lock(mutex_);
        // The switch in service position keeps the module deaf to Modbus from any side.
        if (reader_.Mode() == Sw1Mode::Service)
            return {};
    }
    Reply reply = Answer({frame, true}, true);
    if (!Pause(reply.delay) || reply.frame.empty())
        return {};
    Log(FormatFrameLog(reply.frame.data(), reply.frame.size(), FrameLogMode::Hex, "Tx : "));
    return std::move(reply.frame);
}

VirtualModule::Reply VirtualModule::Answer(const Request& request, bool throughGateway)
{
    Log(FormatFrameLog(request.frame.data(), request.frame.size(), FrameLogMode::Hex, "Rx : "));
    Block reply;
    Fault fault;
    std::string event;
    std::vector<SensorFaultEvent> sensorFaults;
    {
        std::lock_guard lock(mutex_);
        // With moving values the sensors are converted again when at least 1 s has passed since
        // the last conversion. Requests 1.2 s apart see new values; requests 0.5 s apart see the
        // same ones.
        if (options_.module.moving && std::chrono::steady_clock::now() - state_.lastConversion >= kMeasuringCycle)
            state_.Convert();
        RequestKind kind = RequestKind::Modbus;
        if (request.modbus) {
            // A request on the device passes the line's baud rate to the bus; one from the network
            // passes none.
            const auto answer =
                bus_ ? bus_->Serve(request.frame, throughGateway ? std::nullopt : std::optional(LineBaud(master_)))
                     : ServeModbus(state_, request.frame);
            if (!answer)
                return {};
            reply = *answer;
        } else {
            // The value is taken before serving, so the upload is logged only on the request that
            // finds an upload active before it and complete after it.
            const bool wasUploading = state_.firmware.active;
            ServiceAnswer answer = ServeService(state_, request.frame);
            reply = std::move(answer.reply);
            kind = answer.kind;
            if (wasUploading && state_.firmware.complete)
                event = "firmware upload: " + std::to_string(state_.firmware.pagesReceived) + " pages, CRC " +
                        (state_.firmware.crcMatches ? "matches" : "does not match");
        }
        // Every Modbus request draws with the kind Modbus; service requests draw with the kind
        // their answer carries.
        fault = options_.faults.Draw(kind, state_.rng);
        // The swap takes out the sensor fault events and leaves the state's list empty for the
        // next request.
        sensorFaults.swap(state_.faultsMade);
    }
    // Logging happens after the lock is released.
    if (!event.empty())
        Log(event);
    for (const SensorFaultEvent& e : sensorFaults)
        Log("fault: " + std::string(FaultName(e.type)) + " (sensor of channel " + std::to_string(e.channel) + ")");
    if (fault.type != FaultType::None)
        Log("fault: " + std::string(FaultName(fault.type)));
    reply = ApplyFault(fault, request.frame, std::move(reply), request.modbus);
    auto delay = std::chrono::milliseconds(fault.type == FaultType::Delay ? fault.argument : 0);
    if (options_.wireBaud != 0)
        delay += std::chrono::milliseconds(reply.size() * 10 * 1000 / options_.wireBaud);
    return {std::move(reply), delay};
}

void VirtualModule::Send(const Block& reply)
{
    std::size_t sent = 0;
    while (sent < reply.size() && !stop_) {
        // After a partial write, writing resumes at the first unsent byte.
        const ssize_t w = write(master_, reply.data() + sent, reply.size() - sent);
        if (w > 0) {
            sent += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            return;  // nobody is listening any more
        // If waiting for room ends without POLLOUT (Stop, an error or hang-up), the rest of the
        // reply is dropped.
        if ((WaitFor(POLLOUT, -1) & POLLOUT) == 0)
            return;
    }
}

bool VirtualModule::Pause(std::chrono::milliseconds duration)
{
    // Stop's wake-up ends the pause early; a signal only shortens one poll.
    pollfd p{wakeFd_, POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + duration;
    // The time left is recomputed after each poll. Only the readable eventfd makes poll return
    // above 0 and end the pause; a zero duration skips poll entirely.
    for (int left = MillisecondsUntil(until); left > 0 && !stop_; left = MillisecondsUntil(until))
        if (poll(&p, 1, left) > 0)
            break;
    return !stop_;
}

void VirtualModule::Log(const std::string& line) const
{
    // The device thread and the network thread both log, so calls to the callback are serialized.
    std::lock_guard lock(logMutex_);
    if (options_.log)
        options_.log(line);
}

}  // namespace qtm::sim
