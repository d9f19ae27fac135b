#pragma once

#include <string>

#include "logparse/entity/plan_dic_observer.h"
#include "ui/views/record_list_page.h"

namespace pellomar {

// The IRC log of one session: the records of the session's "IRC" folder as
// they were when the page opened, searchable ("irc日志").
class IrcListView : public RecordListPage {
    Q_OBJECT

  public:
    IrcListView(const std::string& planId, const PlanDicObserver& store, Navigator& navigator,
                QWidget* parent = nullptr);

    const std::string& planId() const { return m_planId; }

  private:
    std::string m_planId;
};

// The records of a session's folder, or none.
const LogItemArr& sessionFolder(const PlanDicObserver& store, const std::string& planId,
                                std::string_view folder);

}  // namespace pellomar
