#pragma once

#include "logparse/entity/plan_dic_observer.h"
#include "ui/views/record_list_page.h"

namespace pellomar {

// "设备列表": the device changes the decoders noted, one card each in 15-unit
// bold; a long press copies a line.
class DeviceListView : public RecordListPage {
    Q_OBJECT

  public:
    DeviceListView(const PlanDicObserver& store, Navigator& navigator, QWidget* parent = nullptr);
};

}  // namespace pellomar
