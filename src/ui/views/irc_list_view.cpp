/*
 * Opens a searchable record page on the "IRC" folder of one session, looked up in the store by
 * sessionFolder, which gives an empty list when the session or the folder is absent.
 */
#include "ui/views/irc_list_view.h"

namespace pellomar {

const LogItemArr& sessionFolder(const PlanDicObserver& store, const std::string& planId,
                                std::string_view folder) {
    // Static because the function returns a reference, which must outlive the call.
    static const LogItemArr none;
    const FolderDic* session = store.planDic.find(planId);
    if (session == nullptr) return none;
    const LogItemArr* list = session->find(folder);
    return list ? *list : none;
}

IrcListView::IrcListView(const std::string& planId, const PlanDicObserver& store, Navigator& navigator,
                         QWidget* parent)
    : RecordListPage(QStringLiteral("irc日志"), sessionFolder(store, planId, "IRC"), navigator,
                     {.listName = QStringLiteral("irc日志列表")}, parent),
      m_planId(planId) {
    setObjectName(QStringLiteral("ircListView"));
}

}  // namespace pellomar
