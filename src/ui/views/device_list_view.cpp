/*
 * Fills the shared record list page with one snapshot of the store's device lines, with search off
 * and 15-pixel bold text.
 */
#include "ui/views/device_list_view.h"

namespace pellomar {

DeviceListView::DeviceListView(const PlanDicObserver& store, Navigator& navigator, QWidget* parent)
    : RecordListPage(
          QStringLiteral("设备列表"), LineSnapshot::ofLines(store.deviceInfoArr), navigator,
          {.searchable = false, .pixelSize = 15, .bold = true, .listName = QStringLiteral("设备列表")},
          parent) {
    setObjectName(QStringLiteral("deviceListView"));
}

}  // namespace pellomar
