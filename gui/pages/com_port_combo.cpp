#include "gui/pages/com_port_combo.h"

#include <QApplication>

namespace {
constexpr int kDeviceRole = Qt::UserRole;
constexpr int kComPortRole = Qt::UserRole + 1;
}  // namespace

CComPortCombo::CComPortCombo(PortSource source, QWidget* parent) : QComboBox(parent), source_(std::move(source)) {}

void CComPortCombo::Fill(const std::string& devicePath)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<qtm::PortEntry> entries = qtm::BuildPortList(source_());
    QApplication::restoreOverrideCursor();

    const QSignalBlocker quiet(this);
    clear();
    for (const qtm::PortEntry& entry : entries) {
        addItem(QString::fromStdString(entry.text), QString::fromStdString(entry.devicePath));
        setItemData(count() - 1, entry.comPort, kComPortRole);
    }
    setCurrentIndex(qtm::FindPortEntry(entries, devicePath));
}

int CComPortCombo::FindDevice(const std::string& devicePath) const
{
    if (devicePath.empty())
        return 0;
    const int index = findData(QString::fromStdString(devicePath), kDeviceRole);
    return index < 0 ? 0 : index;
}

std::string CComPortCombo::DeviceAt(int index) const
{
    return itemData(index, kDeviceRole).toString().toStdString();
}

int CComPortCombo::ComPortAt(int index) const
{
    return itemData(index, kComPortRole).toInt();
}

void CComPortCombo::showPopup()
{
    emit droppingDown();
    QComboBox::showPopup();
}
