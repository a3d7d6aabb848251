// ser2net in front of a pseudo-terminal on loopback: a serial device server for the tests and
// benchmarks of network ports, in raw mode or with RFC 2217 port control.
#pragma once

#include "child_process.h"
#include "test_files.h"

#include <memory>
#include <string>

namespace qtm::test {

// How the device server takes connections: its accepter (ending in its tcp layer), and the scheme
// of our port names for it.
struct DeviceServerMode {
    const char* name;
    const char* accepter;
    const char* scheme;
};

inline constexpr DeviceServerMode kRawServer{"Raw", "tcp", "tcp://"};
inline constexpr DeviceServerMode kRfc2217Server{"Rfc2217", "telnet(rfc2217),tcp", "rfc2217://"};

// What the device server does with a client that connects while another one is connected.
enum class SecondClient {
    TakesOver,      // the first is dropped (ser2net's kickolduser)
    IsTurnedAway,   // told that the port is in use, and dropped (ser2net's default)
};

// Started by the constructor, which waits up to five seconds for it to listen; ended by Stop or
// at the latest by the destructor. It may hold the terminal while it runs. It forwards as ser2net
// does by default, as a device server in the field is usually left: the line's bytes gathered
// until the line has been quiet for a few character times, small segments held back (Nagle).
class DeviceServer {
public:
    DeviceServer(const std::string& ser2net, const std::string& device, const DeviceServerMode& mode,
                 SecondClient second = SecondClient::TakesOver);
    ~DeviceServer();
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    // The port name that reaches it, e.g. "tcp://127.0.0.1:40000".
    const std::string& Name() const { return name_; }
    // Whether it listened by the end of the constructor.
    bool Listens() const { return listens_; }
    void Stop();

private:
    std::string name_;
    bool listens_ = false;
    TempFolder folder_{"qtm-ser2net"};  // its configuration and pid file
    std::unique_ptr<ChildProcess> process_;  // ended before its folder goes
};

}  // namespace qtm::test
