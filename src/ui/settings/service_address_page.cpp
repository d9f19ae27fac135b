#include "ui/settings/service_address_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/components/accessible_control.h"
#include "ui/settings/settings_common.h"
#include "ui/theme/fonts.h"

namespace pellomar {

namespace {

// One address's block: a rounded card in the list colour.
class AddressCard : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, ThemeController::instance().theme().listTileColor);
    }
};

void setTextColor(QWidget* w, const QColor& color) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    w->setPalette(palette);
}

QLabel* smallLabel(const char* objectName) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(objectName));
    label->setFont(pixelFont(12));
    label->setWordWrap(true);
    return label;
}

const char* objectNameOf(ServiceAddress which) {
    switch (which) {
        case ServiceAddress::logService:
            return "logService";
        case ServiceAddress::monitorSite:
            return "monitorSite";
        case ServiceAddress::logSearchSite:
            return "logSearchSite";
        case ServiceAddress::reportSite:
            return "reportSite";
    }
    return "address";
}

}  // namespace

ServiceAddressPage::ServiceAddressPage(AppConfigBloc& bloc, AppSettings& settings, Navigator& navigator,
                                       QWidget* parent)
    : QWidget(parent), m_bloc(bloc), m_settings(settings), m_probe(new ServiceProbe(this)) {
    setObjectName(QStringLiteral("serviceAddressPage"));
    m_titleBar = new PageTitleBar([&navigator] { navigator.pop(); });

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("serviceAddressList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    m_hint = smallLabel("serviceAddressHint");
    column->addWidget(m_hint);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i].which = kServiceAddresses[i];
        column->addWidget(buildRow(m_rows[i]));
    }
    column->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("serviceAddressScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the controls inside; the area follows the focus.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(list);
    // The page paints its background; the list lies on it.
    m_scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_titleBar);
    page->addWidget(m_scroll, 1);

    // Tab goes through the page as it reads: per address its field, then
    // "恢复默认", then (log-list service) "测试连接".
    QWidget* previous = m_titleBar->backButton();
    for (Row& r : m_rows) {
        QWidget::setTabOrder(previous, r.field);
        QWidget::setTabOrder(r.field, r.restore);
        previous = r.restore;
        if (r.which == ServiceAddress::logService) {
            QWidget::setTabOrder(previous, m_test);
            previous = m_test;
        }
    }

    m_probe->resultBlock = [this](const ProbeResult& result) { showProbeResult(result); };
    m_configListener = bloc.subscribe([this] { refresh(); });
    m_settingsListener = settings.subscribe([this] { refresh(); });
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this, [this] { refresh(); });
    refresh();
}

ServiceAddressPage::~ServiceAddressPage() {
    // A field that still has the focus would report its end of editing
    // while the page is half gone.
    for (Row& r : m_rows) r.field->disconnect(this);
    m_probe->cancel();
}

QWidget* ServiceAddressPage::buildRow(Row& r) {
    const QString key = QLatin1String(objectNameOf(r.which));
    auto* card = new AddressCard;
    card->setObjectName(key + QStringLiteral("Card"));
    r.card = card;
    r.name = new QLabel;
    r.name->setObjectName(key + QStringLiteral("Name"));
    r.name->setFont(pixelFont(14, true));
    r.field = new QLineEdit;
    r.field->setObjectName(key + QStringLiteral("Field"));
    r.field->setFont(pixelFont(14));
    r.field->setMinimumHeight(30);
    r.field->setClearButtonEnabled(false);
    r.name->setBuddy(r.field);
    // The field carries the name for assistive technology; the heading over
    // it would only say it twice.
    makeAccessibleDecoration(r.name);
    r.restore = new QPushButton;
    r.restore->setObjectName(key + QStringLiteral("Restore"));
    r.restore->setAutoDefault(true);
    r.restore->setCursor(Qt::PointingHandCursor);
    r.source = smallLabel("");
    r.source->setObjectName(key + QStringLiteral("Source"));
    r.problem = smallLabel("");
    r.problem->setObjectName(key + QStringLiteral("Problem"));
    r.problem->hide();

    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(r.field, 1);
    line->addWidget(r.restore);
    if (r.which == ServiceAddress::logService) {
        m_test = new QPushButton;
        m_test->setObjectName(QStringLiteral("testConnectionButton"));
        m_test->setAutoDefault(true);
        m_test->setCursor(Qt::PointingHandCursor);
        line->addWidget(m_test);
        connect(m_test, &QPushButton::clicked, this, [this] { testConnection(); });
    }
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(16, 12, 16, 12);
    rows->setSpacing(6);
    rows->addWidget(r.name);
    rows->addLayout(line);
    rows->addWidget(r.problem);
    if (r.which == ServiceAddress::logService) {
        // The test's verdict under the field it tested.
        m_verdict = smallLabel("connectionVerdict");
        m_verdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_verdict->hide();
        rows->addWidget(m_verdict);
    }
    rows->addWidget(r.source);

    const ServiceAddress which = r.which;
    // Enter, or the focus leaving an edited field.
    connect(r.field, &QLineEdit::editingFinished, this, [this, which] { submit(which); });
    connect(r.restore, &QPushButton::clicked, this, [this, which] { restoreDefault(which); });
    return card;
}

void ServiceAddressPage::submit(ServiceAddress which) {
    Row& r = row(which);
    if (r.field->isReadOnly()) return;
    const AddressCheck check = checkServiceAddress(which, r.field->text());
    r.shownProblem = check.problem;
    if (!check.ok()) {
        refreshRow(r, settingsTexts(m_bloc.state()));
        return;
    }
    // As it is stored (trimmed, without a trailing "/").
    r.field->setText(check.address);
    // Typing the value in force again changes nothing (a default stays a
    // default).
    if (check.address == m_settings.address(which)) {
        refreshRow(r, settingsTexts(m_bloc.state()));
        return;
    }
    if (which == ServiceAddress::logService && !m_probe->isRunning()) {
        // The last verdict was about the address before.
        m_lastResult.reset();
        m_testProblem = AddressProblem::none;
    }
    m_settings.setAddress(which, check.address);  // the listener refreshes the page
}

void ServiceAddressPage::restoreDefault(ServiceAddress which) {
    Row& r = row(which);
    if (r.field->isReadOnly()) return;
    r.shownProblem = AddressProblem::none;
    // Drops a refused edit too, when nothing was stored.
    r.field->setText(m_settings.address(which));
    m_settings.clearAddress(which);
}

void ServiceAddressPage::testConnection() {
    Row& r = row(ServiceAddress::logService);
    const AddressCheck check = checkServiceAddress(ServiceAddress::logService, r.field->text());
    m_probe->cancel();
    m_lastResult.reset();
    m_testProblem = AddressProblem::none;
    if (!check.ok()) {
        // Under the field when it was typed; in the verdict in any case (an
        // override in force has no reason under its read-only field).
        if (!r.field->isReadOnly()) r.shownProblem = check.problem;
        m_testProblem = check.problem;
        refresh();
        return;
    }
    // The result may come at once (an address the request cannot be made
    // of): the page shows whatever state the test is in afterwards.
    m_probe->start(check.address);
    refresh();
}

void ServiceAddressPage::showProbeResult(const ProbeResult& result) {
    m_lastResult = result;
    m_lastResultLimitMs = m_probe->timeoutMs();
    refresh();
}

void ServiceAddressPage::refresh() {
    const AppLocalizations& t = settingsTexts(m_bloc.state());
    const Theme& theme = ThemeController::instance().theme();
    m_titleBar->setTitle(t.serviceAddresses);
    m_titleBar->applyTheme(theme);
    m_hint->setText(t.serviceAddressesHint);
    setTextColor(m_hint, theme.searchHintText);
    for (Row& r : m_rows) refreshRow(r, t);

    const bool testing = m_probe->isRunning();
    m_test->setText(testing ? t.testingConnection : t.testConnection);
    m_test->setProperty("busy", testing);
    m_test->setCursor(testing ? Qt::BusyCursor : Qt::PointingHandCursor);
    // The name stays while the text says it is busy.
    m_test->setAccessibleName(t.testConnection);
    m_test->setAccessibleDescription(testing ? t.testingConnection : QString());
    if (testing) {
        m_verdict->setText(t.connectionTesting);
        setTextColor(m_verdict, theme.searchHintText);
    } else if (m_testProblem != AddressProblem::none) {
        m_verdict->setText(t.addressProblemText(m_testProblem));
        setTextColor(m_verdict, theme.heartTimelineFailure);
    } else if (m_lastResult) {
        m_verdict->setText(t.probeResultText(*m_lastResult, m_lastResultLimitMs));
        setTextColor(m_verdict, m_lastResult->outcome == ProbeOutcome::reachable
                                    ? theme.listTextColor
                                    : theme.heartTimelineFailure);
    }
    m_verdict->setVisible(testing || m_testProblem != AddressProblem::none || m_lastResult.has_value());
    m_verdict->setAccessibleDescription(t.connectionResultName);
    update();
}

void ServiceAddressPage::refreshRow(Row& r, const AppLocalizations& t) {
    const Theme& theme = ThemeController::instance().theme();
    const AddressSource source = m_settings.addressSource(r.which);
    const bool overridden = source == AddressSource::environment || source == AddressSource::commandLine;
    const QString name = t.addressName(r.which);
    r.name->setText(name);
    setTextColor(r.name, theme.listTextColor);

    if (overridden) r.shownProblem = AddressProblem::none;
    // A refused edit stays in the field for the user to correct, and so does
    // one still being typed (a change of language or theme meanwhile).
    const QString value = m_settings.address(r.which);
    if ((overridden || (r.shownProblem == AddressProblem::none && !r.field->isModified())) &&
        r.field->text() != value)
        r.field->setText(value);
    r.field->setReadOnly(overridden);
    r.field->setPlaceholderText(QString::fromUtf8(AppSettings::defaultOf(r.which)));
    QPalette palette = theme.palette();
    // A read-only value sits on the page's colour, not in an input box.
    if (overridden) palette.setColor(QPalette::Base, theme.pageBackground);
    r.field->setPalette(palette);

    const QString sourceText = t.addressSourceText(r.which, source);
    r.source->setText(sourceText);
    setTextColor(r.source, theme.searchHintText);
    const QString problemText = t.addressProblemText(r.shownProblem);
    r.problem->setText(problemText);
    r.problem->setVisible(!problemText.isEmpty());
    setTextColor(r.problem, theme.heartTimelineFailure);

    r.field->setAccessibleName(name);
    r.field->setAccessibleDescription(problemText.isEmpty() ? sourceText
                                                            : problemText + QLatin1Char('\n') + sourceText);
    r.restore->setText(t.restoreDefault);
    r.restore->setAccessibleName(t.restoreDefaultOf.arg(name));
    r.restore->setEnabled(!overridden);
    // Off (an override is in force) reads grey.
    QPalette buttonPalette = theme.palette();
    buttonPalette.setColor(QPalette::Disabled, QPalette::ButtonText, theme.searchHintText);
    r.restore->setPalette(buttonPalette);
}

void ServiceAddressPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

}  // namespace pellomar
