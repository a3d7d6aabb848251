// A Modbus RTU server of libmodbus, an implementation independent of ours, answering functions
// 3 and 4 from one known register map on a tty until it is destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

namespace qtm::test {

class LibmodbusServer {
public:
    static constexpr int kRegisters = 1800;
    static std::uint16_t Served(int reg) { return static_cast<std::uint16_t>(reg * 37 + 11); }

    explicit LibmodbusServer(const std::string& path, int slave = 1);
    ~LibmodbusServer();
    LibmodbusServer(const LibmodbusServer&) = delete;
    LibmodbusServer& operator=(const LibmodbusServer&) = delete;

private:
    modbus_t* ctx_;
    modbus_mapping_t* mapping_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace qtm::test
