#pragma once

#include <QWidget>
#include <array>
#include <optional>

#include "app/settings/app_config.h"
#include "app/settings/app_settings.h"
#include "app/settings/service_probe.h"
#include "ui/navigation/navigator.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace pellomar {

class AppLocalizations;
class PageTitleBar;

// The service addresses page ("/settings/service_address"): the log-list
// service and the three outside sites, each with its name, its value in a
// field, where the value comes from and "恢复默认"; "测试连接" beside the
// log-list service.
//
// A field is checked when it is left or Enter is pressed in it: a good
// address is stored at once (the settings' listeners pass it on to the
// request flow and the session lists), a bad one shows its reason under the
// field and is not stored. An address set by an environment variable or
// the command line is shown read-only with a note naming it.
class ServiceAddressPage : public QWidget {
    Q_OBJECT

  public:
    ServiceAddressPage(AppConfigBloc& bloc, AppSettings& settings, Navigator& navigator,
                       QWidget* parent = nullptr);
    ~ServiceAddressPage() override;

    PageTitleBar* titleBar() const { return m_titleBar; }
    QLabel* hintLabel() const { return m_hint; }
    QLabel* nameLabel(ServiceAddress which) const { return row(which).name; }
    QLineEdit* field(ServiceAddress which) const { return row(which).field; }
    QPushButton* restoreButton(ServiceAddress which) const { return row(which).restore; }
    // Where the value comes from ("已保存的设置", "由环境变量 … 设置", ...).
    QLabel* sourceLabel(ServiceAddress which) const { return row(which).source; }
    // Why the typed value was refused; hidden while there is none.
    QLabel* problemLabel(ServiceAddress which) const { return row(which).problem; }
    QPushButton* testButton() const { return m_test; }
    // The connection test's verdict; empty before the first test.
    QLabel* verdictLabel() const { return m_verdict; }
    // The test itself (tests shorten its limit and pick its user).
    ServiceProbe& probe() { return *m_probe; }

    // What leaving a field or Enter in it does.
    void submit(ServiceAddress which);
    // "恢复默认".
    void restoreDefault(ServiceAddress which);
    // "测试连接": checks the log-list service's field and tests that address.
    void testConnection();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Row {
        ServiceAddress which = ServiceAddress::logService;
        QWidget* card = nullptr;
        QLabel* name = nullptr;
        QLineEdit* field = nullptr;
        QPushButton* restore = nullptr;
        QLabel* source = nullptr;
        QLabel* problem = nullptr;
        AddressProblem shownProblem = AddressProblem::none;
    };
    const Row& row(ServiceAddress which) const { return m_rows[static_cast<std::size_t>(which)]; }
    Row& row(ServiceAddress which) { return m_rows[static_cast<std::size_t>(which)]; }
    QWidget* buildRow(Row& row);
    void refresh();
    void refreshRow(Row& row, const AppLocalizations& texts);
    void showProbeResult(const ProbeResult& result);

    AppConfigBloc& m_bloc;
    AppSettings& m_settings;
    PageTitleBar* m_titleBar;
    QLabel* m_hint;
    QScrollArea* m_scroll;
    std::array<Row, kServiceAddresses.size()> m_rows;
    QPushButton* m_test = nullptr;
    QLabel* m_verdict = nullptr;
    ServiceProbe* m_probe;
    // The last verdict, kept so a change of language can say it again.
    std::optional<ProbeResult> m_lastResult;
    int m_lastResultLimitMs = 0;
    // The reason the last press did not test (the field's value refused).
    AddressProblem m_testProblem = AddressProblem::none;
    Observable::Subscription m_configListener;
    Observable::Subscription m_settingsListener;
};

}  // namespace pellomar
