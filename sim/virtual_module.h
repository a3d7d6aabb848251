// The virtual QTM-502K: a module on the master side of a pseudo-terminal. Programs open the
// slave side (DevicePath) as their serial port and talk to it as to the real module.
#pragma once

#include "faults.h"
#include "modbus_tcp_server.h"
#include "module_bus.h"
#include "module_state.h"
#include "request_reader.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace qtm::sim {

struct VirtualModuleOptions {
    ModuleOptions module;
    Sw1Mode mode = Sw1Mode::Automatic;
    FaultPlan faults;
    std::uint32_t wireBaud = 0;  // when set, every reply waits its time on a line of this speed
    std::string linkPath;        // when set, a symbolic link to the device is kept there
    // When set, these modules share the line and answer Modbus in place of `module`.
    std::vector<BusMember> bus;
    // When set, the module also answers Modbus TCP on 127.0.0.1 at this port (0: a free port the
    // system picks), as behind a gateway to its line, from the same state as on the device.
    std::optional<std::uint16_t> modbusTcpPort;
    // Told each request and reply ("Rx : ...", "Tx : ..."), each fault it makes ("fault: bad-crc")
    // and each finished firmware upload.
    std::function<void(const std::string&)> log;
};

class VirtualModule {
public:
    explicit VirtualModule(VirtualModuleOptions options);
    ~VirtualModule();
    VirtualModule(const VirtualModule&) = delete;
    VirtualModule& operator=(const VirtualModule&) = delete;

    // Opens the pseudo-terminal and starts serving. False with the reason in *error.
    bool Start(std::string* error);
    // Stops serving and closes the pseudo-terminal; the device path is gone afterwards.
    void Stop();

    const std::string& DevicePath() const { return devicePath_; }
    // The port Modbus TCP is served on while started; 0 without it.
    std::uint16_t ModbusTcpPort() const { return tcp_ ? tcp_->Port() : 0; }
    // Cuts every Modbus TCP connection open now, as a gateway that drops them; the module goes
    // on listening for new ones.
    void DropNetworkClients();

    // A copy of the module's memory and of the last firmware upload.
    ModuleMemory Memory() const;
    FirmwareUpload Firmware() const;

    void SetMode(Sw1Mode mode);
    void SetFault(RequestKind kind, Fault fault);
    // A fault of the sensor on `channel` (no-reply or bad-crc).
    void SetSensorFault(int channel, Fault fault);
    // Runs `change` on the module's state under its lock, e.g. to place a sensor for a test.
    void Change(const std::function<void(ModuleState&)>& change);

private:
    struct Reply {
        Block frame;  // empty: the module stays silent
        std::chrono::milliseconds delay;
    };

    void Serve();
    void Handle(const Request& request);
    // The reply to `request` with the fault drawn for it, and how long it takes to go out. Logs
    // the request and the faults made. Through a gateway a module on a bus is reached at its
    // address whatever its baud rate, as the gateway is set for its line.
    Reply Answer(const Request& request, bool throughGateway);
    // A Modbus request from the network, on the Modbus TCP server's thread.
    Block AnswerNetworkRequest(const Block& frame);
    void Send(const Block& reply);
    bool Pause(std::chrono::milliseconds duration);  // false when stopped meanwhile
    // Waits for `events` on the pseudo-terminal, or for Stop, at most `timeoutMs` (-1: no bound).
    // The revents of the pseudo-terminal; 0 on a stop, a time-out or an error.
    short WaitFor(short events, int timeoutMs);
    void Log(const std::string& line) const;

    mutable std::mutex logMutex_;  // the device and the network log from their own threads

    VirtualModuleOptions options_;
    std::string devicePath_;
    int master_ = -1;
    // The module's own hold on the slave side: without it the master reports a hang-up, and
    // could only be watched by waking now and then, while no program has the device open.
    int heldSlave_ = -1;
    int wakeFd_ = -1;  // an eventfd that Stop signals
    std::atomic<bool> stop_{false};
    std::thread thread_;

    mutable std::mutex mutex_;  // the state, the reader's mode and the faults
    ModuleState state_;
    std::unique_ptr<ModuleBus> bus_;  // null: one module
    RequestReader reader_;
    std::unique_ptr<ModbusTcpServer> tcp_;  // null: no Modbus TCP
};

}  // namespace qtm::sim
