/*
 * Lists the serial ports Qt finds as devices with a name, a description and a system path, using
 * the manufacturer when a port has no description.
 */
#include "gui/app/serial_port_source.h"

#include <QSerialPortInfo>

std::vector<qtm::PortDevice> PresentSerialPorts()
{
    std::vector<qtm::PortDevice> devices;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        const QString description = !port.description().isEmpty() ? port.description() : port.manufacturer();
        devices.push_back({port.portName().toStdString(), description.toStdString(), port.systemLocation().toStdString()});
    }
    return devices;
}
