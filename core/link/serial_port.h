// CCSerial: one serial device opened for the module link: a tty, or a port on the network
// (network_port_name.h) whose connection carries the bytes in the form its kind wants
// (stream_codec.h).
//
// A POSIX tty keeps its own termios but no read time-outs: the time-outs of the classic
// five-value record live in this object and bound every Read and Write with poll(). The
// termios found at open is put back at close, so the device is left as the program found it;
// so is the driver's RS-485 set-up when the port changed it. On a network port the RS-485 mode is
// kept but has no effect, and so are the line settings except through RFC 2217: otherwise the
// device server's or gateway's own settings rule its line.
#pragma once

#include "link/direction_lines.h"
#include "link/line_settings.h"
#include "link/rs485_mode.h"
#include "link/stop_wake.h"
#include "link/stream_codec.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>
#include <sys/types.h>
#include <termios.h>

namespace qtm {

class CCSerial {
public:
    static constexpr std::chrono::milliseconds kDefaultPreReadPause{214};

    CCSerial() = default;
    ~CCSerial();
    CCSerial(const CCSerial&) = delete;
    CCSerial& operator=(const CCSerial&) = delete;

    // 1 on success (or when already open, changing nothing); 0 on failure, GetError() says why.
    // The queue size has no meaning for a POSIX tty and is accepted as it is. A network port
    // connects within kConnectTimeout; a name it refuses fails with EINVAL.
    int Open(const std::string& device, const LineSettings& settings, const SerialTimeouts& timeouts,
             std::uint32_t queueSize);
    // 1 when closed or nothing was open; 0 when the device refused to take back its old
    // settings. Either way the device is released.
    int Close();

    // Waits the pre-read pause, then reads until n bytes are in or the time-outs run out.
    // Returns n when exactly n bytes arrived, otherwise 0 (a short read's bytes stay in buffer).
    int Read(std::uint8_t* buffer, std::size_t n);
    // Reads on into a frame that has begun: as Read, without the pre-read pause.
    int ReadOn(std::uint8_t* buffer, std::size_t n);
    // Always 0: a failed write shows up only as a missing reply. With RTS switching the driver,
    // RTS is up from before the first byte until the last one has left.
    int Write(const std::uint8_t* bytes, std::size_t count);

    // Who switches an RS-485 driver (see Rs485Mode): set up at every Open, and at once on an open
    // port. A mode the device refuses leaves the port working without it (see TakeRs485Refusal).
    void SetRs485Mode(Rs485Mode mode);
    Rs485Mode GetRs485Mode() const { return rs485Mode_; }
    // Who switches the driver of the open port as far as the port knows: Kernel, Rts or Off.
    Rs485Mode Rs485InForce() const { return rs485InForce_; }
    // The errno with which the device refused the mode last set up (kernel or rts), or 0; told
    // once, so that the refusal is reported once.
    int TakeRs485Refusal();
    // The calls that switch the driver: the system's, unless a test gives its own (which must
    // outlive the port).
    void SetDirectionLines(IDirectionLines& lines) { lines_ = &lines; }

    int Reconfigure(const LineSettings& settings, const SerialTimeouts& timeouts, std::uint32_t queueSize);
    // The line settings last applied.
    LineSettings AppliedLine() const { return applied_; }
    // Fills `timeouts` with those last applied.
    int GetTimeouts(SerialTimeouts& timeouts);
    int SetTimeouts(const SerialTimeouts& timeouts);

    bool PurgeRx();
    bool PurgeTx();
    // Reads and drops input until the line has been quiet for `gap`, for at most `limit`: what a
    // late or broken reply still sends must not become the answer to the next request. Returns
    // the number of bytes dropped.
    std::size_t DrainUntilQuiet(std::chrono::milliseconds gap, std::chrono::milliseconds limit);
    // Reads at most n bytes, as long as the next one comes within `gap`, for at most `limit`.
    // Returns the number read.
    std::size_t ReadUntilQuiet(std::uint8_t* buffer, std::size_t n, std::chrono::milliseconds gap,
                               std::chrono::milliseconds limit);

    // errno of the last failing call; not cleared by later successes.
    std::uint32_t GetError() const { return error_; }
    // What the far end of a network port said last, as one line of plain text, when it closed the
    // connection: a device server's refusal, such as ser2net's "Port already in use" while
    // another client holds it. Empty when what came last was no text (a reply, say), or nothing.
    // An open that the far end turns away so fails with EBUSY when the words say the port is
    // taken (SaysThePortIsTaken), otherwise with ECONNRESET; a raw connection, which has nothing
    // to wait for at the open, is turned away at its first exchange, as a device that has gone.
    const std::string& FarEndSaid() const { return farEndSaid_; }
    bool IsOpen() const { return open_; }
    // The device hung up (an adapter unplugged, a pseudo-terminal's other end closed, a network
    // connection dropped): nothing
    // more will pass until it is opened again. Close then only lets it go.
    bool HungUp() const { return hungUp_; }

    void SetPreReadPause(std::chrono::milliseconds pause) { preReadPause_ = pause; }
    std::chrono::milliseconds PreReadPause() const { return preReadPause_; }

    // Runs on the waiting thread about every kWaitSlice while a Read or Write waits, the pre-read
    // pause included, so that a window can keep painting through a reply's long time-out. The
    // time-outs stay as they are: the hook only shares the wait.
    static constexpr std::chrono::milliseconds kWaitSlice{20};
    void SetWaitHook(std::function<void()> hook) { waitHook_ = std::move(hook); }

    // From now until the next call, every wait for input (the pre-read pause, a read, a drain)
    // ends at once when `stop` is asked to stop, as if its time-out had run out; what has come by
    // then is still taken. An empty token cuts nothing short. Writes and the opening of a
    // connection keep their own bounds. Called by the one thread that uses the port.
    void SetStop(std::stop_token stop);
    // A wait for input has been cut short by the stop since SetStop: bytes it waited for may
    // still come, until LateUntil() at the latest.
    bool Stopped() const { return stopped_; }
    std::chrono::steady_clock::time_point LateUntil() const { return lateUntil_; }

private:
    bool Fail();  // keeps errno, returns false
    // Keeps errno and notes a hang-up when the error (or an end of file) says the device is gone.
    void DeviceFailed(bool endOfFile);
    bool Apply(const termios& base, const LineSettings& settings);
    // Sets the RS-485 mode up on the open device, and puts the driver's own set-up back.
    void StartDirection();
    void EndDirection();
    void RecordTimeouts(const SerialTimeouts& timeouts);
    bool ReleaseDevice();
    int AbandonOpen();
    // Waits for `events` until `timeoutMs` has passed (0: only what is there); true when ready.
    bool WaitFor(short events, int timeoutMs, int wakeFd = -1);
    // WaitFor(POLLIN) that the stop ends; a wait so cut short is noted (Stopped, LateUntil).
    bool WaitForInput(int timeoutMs);
    void Pause(std::chrono::milliseconds duration);
    // Sleeps for `duration`, or until the stop.
    void Sleep(std::chrono::steady_clock::duration duration);

    // The byte operations in which a network port differs from a tty.
    ssize_t ReadSome(std::uint8_t* buffer, std::size_t n);
    ssize_t WriteSome(const std::uint8_t* bytes, std::size_t count);
    bool DropInput();
    bool DropOutput();
    int OpenNetwork(const std::string& name, const LineSettings& settings, const SerialTimeouts& timeouts);
    // Puts the whole of `wire` on the connection by `deadline`; false when it could not.
    bool SendWire(const std::vector<std::uint8_t>& wire, std::chrono::steady_clock::time_point deadline);
    // Sends what the codec has just made (commands, answers), bounded like a short write.
    bool SendCommands(std::vector<std::uint8_t>& wire);
    // Waits for the far end to agree to what the codec asked at the greeting; EPROTONOSUPPORT
    // when it does not within kAgreementTimeout (a raw port named as RFC 2217).
    bool AwaitAgreement();
    // Whether the far end has closed the connection during the open; if so the error says why
    // (see FarEndSaid). Text heard waits up to kRefusalWait for the close; nothing else waits.
    bool TurnedAway();
    // Keeps what the far end said last, for FarEndSaid, once its connection has closed.
    void NoteClosed();
    static constexpr std::chrono::milliseconds kRefusalWait{1000};
    static constexpr std::chrono::milliseconds kAgreementTimeout{2000};
    bool Networked() const { return codec_ != nullptr; }

    int fd_ = -1;
    std::unique_ptr<IStreamCodec> codec_;  // set while the port is a network connection
    std::vector<std::uint8_t> inbox_;      // decoded bytes not yet read
    std::size_t inboxRead_ = 0;
    bool open_ = false;
    bool hungUp_ = false;
    std::uint32_t error_ = 0;
    std::string farEndSaid_;
    std::vector<std::uint8_t> lastHeard_;  // the connection's latest data bytes
    termios restoreTermios_{};
    LineSettings applied_{};
    SerialTimeouts restoreTimeouts_{};
    SerialTimeouts appliedTimeouts_{};
    std::chrono::milliseconds preReadPause_ = kDefaultPreReadPause;
    std::function<void()> waitHook_;
    StopWake stop_;
    bool stopped_ = false;
    std::chrono::steady_clock::time_point lateUntil_{};
    Rs485Mode rs485Mode_ = kDefaultRs485Mode;
    Rs485Mode rs485InForce_ = Rs485Mode::Off;
    int rs485Refusal_ = 0;
    bool restoreKernelRs485_ = false;  // the port changed the driver's RS-485 set-up
    serial_rs485 foundKernelRs485_{};  // as it was found
    IDirectionLines* lines_ = &SystemDirectionLines();
};

}  // namespace qtm
