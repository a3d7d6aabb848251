/*
 * Opens a libmodbus RTU context at 9600 8N1 on the tty and fills the holding and input registers
 * with the same Served values. It answers requests on a thread until the destructor sets stop_ and
 * joins the thread.
 */
#include "libmodbus_server.h"

#include <modbus/modbus.h>

#include <stdexcept>

namespace qtm::test {

LibmodbusServer::LibmodbusServer(const std::string& path, int slave)
{
    ctx_ = modbus_new_rtu(path.c_str(), 9600, 'N', 8, 1);
    mapping_ = modbus_mapping_new(0, 0, kRegisters, kRegisters);
    for (int r = 0; r < kRegisters; ++r)
        mapping_->tab_registers[r] = mapping_->tab_input_registers[r] = Served(r);
    modbus_set_slave(ctx_, slave);
    if (modbus_connect(ctx_) != 0)
        throw std::runtime_error("libmodbus cannot open " + path);
    // The short receive timeout lets the loop notice stop_ within about 50 ms.
    modbus_set_indication_timeout(ctx_, 0, 50000);
    thread_ = std::thread([this] {
        std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!stop_) {
            const int n = modbus_receive(ctx_, query);
            if (n > 0)
                modbus_reply(ctx_, query, n, mapping_);
        }
    });
}

LibmodbusServer::~LibmodbusServer()
{
    stop_ = true;
    thread_.join();
    modbus_mapping_free(mapping_);
    modbus_close(ctx_);
    modbus_free(ctx_);
}

}  // namespace qtm::test
