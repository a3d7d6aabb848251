/*
 * Lists the serial ports that Qt finds now, one device for each, with the stable link that the
 * device-link map gives for the port's system location.
 */
#include "gui/pages/serial_port_source.h"

#include "link/device_paths.h"

#include <QSerialPortInfo>

std::vector<qtm::PortDevice> PresentSerialPorts()
{
    const std::map<std::string, std::string> stable = qtm::StableDeviceLinks();
    std::vector<qtm::PortDevice> devices;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        // A port without a description is described by its manufacturer instead, which may be
        // empty too.
        const QString description = !port.description().isEmpty() ? port.description() : port.manufacturer();
        const std::string location = port.systemLocation().toStdString();
        const auto link = stable.find(location);
        // A port that no stable link points at gets an empty link.
        devices.push_back({port.portName().toStdString(), description.toStdString(), location,
                           link != stable.end() ? link->second : std::string()});
    }
    return devices;
}
