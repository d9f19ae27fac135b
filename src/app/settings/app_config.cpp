/*
 * Turns the stored JSON text into the settings the program works with, and back. On loading, the
 * text becomes an AppConfigPo of plain indices and then, after a range check, an AppConfigState of
 * real values; on a change the steps run the other way before listeners are told. The support
 * lists tie the two forms together, since a stored number is a position in them. SpStorage has to
 * be opened first: until then loading yields nothing and changes live in memory alone.
 */
#include "app/settings/app_config.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSettings>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pellomar {

// The order is part of the stored format: moving or removing an entry would give existing records
// another font, while appending keeps them valid. Index 1, the record's default, is "ComicNeue",
// which is also the state's default.
const QStringList& fontFamilySupport() {
    static const QStringList list{QStringLiteral("local"),       QStringLiteral("ComicNeue"),
                                  QStringLiteral("IndieFlower"), QStringLiteral("BalooBhai2"),
                                  QStringLiteral("Inconsolata"), QStringLiteral("Neucha")};
    return list;
}

// Stored by position like the fonts, so the order has to stay; the record's default index 4 is
// blue.
const std::array<ThemeColor, 8>& themeColorSupport() {
    static constexpr std::array<ThemeColor, 8> list{
        ThemeColor::red,  ThemeColor::orange, ThemeColor::yellow, ThemeColor::green,
        ThemeColor::blue, ThemeColor::indigo, ThemeColor::purple, ThemeColor::dark};
    return list;
}

const std::array<ThemeModeSetting, 3>& themeModeSupport() {
    static constexpr std::array<ThemeModeSetting, 3> list{ThemeModeSetting::system, ThemeModeSetting::light,
                                                          ThemeModeSetting::dark};
    return list;
}

const std::array<Language, 2>& languageSupport() {
    static constexpr std::array<Language, 2> list{Language::zh_CN, Language::en_US};
    return list;
}

quint32 themeColorPrimaryArgb(ThemeColor color) {
    switch (color) {
        case ThemeColor::red:
            return 0xFFF44336;
        case ThemeColor::orange:
            return 0xFFFF9800;
        case ThemeColor::yellow:
            return 0xFFFFEB3B;
        case ThemeColor::green:
            return 0xFF4CAF50;
        case ThemeColor::blue:
            return 0xFF2196F3;
        case ThemeColor::indigo:
            return 0xFF3F51B5;
        case ThemeColor::purple:
            return 0xFF9C27B0;
        case ThemeColor::dark:
            return 0xFF2D2D2D;
    }
    // Reached for a value outside the enumerators, which then gets the same colour as blue.
    return 0xFF2196F3;
}

const std::array<int, 10>& themeColorShadeKeys() {
    static constexpr std::array<int, 10> keys{50, 100, 200, 300, 400, 500, 600, 700, 800, 900};
    return keys;
}

quint32 themeColorShadeArgb(ThemeColor color, int shade) {
    // The shades only decorate the theme-colour tiles, so they are mixed from
    // the primary value: towards white above 500, towards black below it.
    const quint32 p = themeColorPrimaryArgb(color);
    // Moves each colour channel the fraction f of its way to `to` and leaves alpha opaque. For
    // blue, 0xFF2196F3, shade 50 takes red from 33 to 33 + 222 * 0.88 = 228.36, rounded to 228,
    // and the whole colour becomes 0xFFE4F2FE. Shade 900 takes red to 33 - 33 * 0.40 = 19.8,
    // rounded to 20, giving 0xFF145A92.
    auto mix = [p](int to, double f) -> quint32 {
        quint32 out = 0xFF000000u;
        for (int shift : {16, 8, 0}) {
            const int c = static_cast<int>((p >> shift) & 0xFF);
            const long v = std::lround(c + (to - c) * f);
            // A channel has to stay within eight bits, or the OR would spill into its neighbour.
            out |= static_cast<quint32>(std::clamp(v, 0L, 255L)) << shift;
        }
        return out;
    };
    switch (shade) {
        case 50:
            return mix(255, 0.88);
        case 100:
            return mix(255, 0.74);
        case 200:
            return mix(255, 0.56);
        case 300:
            return mix(255, 0.38);
        case 400:
            return mix(255, 0.18);
        case 600:
            return mix(0, 0.08);
        case 700:
            return mix(0, 0.18);
        case 800:
            return mix(0, 0.28);
        case 900:
            return mix(0, 0.40);
        // Shade 500 is the primary itself; a number that is no shade key gets the primary too.
        default:
            return p;
    }
}

QString themeColorName(ThemeColor color) {
    switch (color) {
        case ThemeColor::red:
            return QStringLiteral("red");
        case ThemeColor::orange:
            return QStringLiteral("orange");
        case ThemeColor::yellow:
            return QStringLiteral("yellow");
        case ThemeColor::green:
            return QStringLiteral("green");
        case ThemeColor::blue:
            return QStringLiteral("blue");
        case ThemeColor::indigo:
            return QStringLiteral("indigo");
        case ThemeColor::purple:
            return QStringLiteral("purple");
        case ThemeColor::dark:
            return QStringLiteral("dark");
    }
    return {};
}

QLocale languageLocale(Language language) {
    return language == Language::en_US ? QLocale(QLocale::English, QLocale::UnitedStates)
                                       : QLocale(QLocale::Chinese, QLocale::China);
}

QString languageDisplayName(Language language) {
    return language == Language::en_US ? QStringLiteral("English") : QStringLiteral("简体中文");
}

QString languageLocaleName(Language language) {
    return language == Language::en_US ? QStringLiteral("en_US") : QStringLiteral("zh_CN");
}

// ---- AppConfigPo ----

namespace {

// Reads one key into `out`; a missing or null key keeps the default. False on
// a value of the wrong type.
bool readBool(const QJsonObject& json, const char* key, bool& out) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    // Nothing is converted: the number 1 or the text "true" is a wrong type here, and `out` keeps
    // its value.
    if (!v.isBool()) return false;
    out = v.toBool();
    return true;
}

bool readInt(const QJsonObject& json, const char* key, int& out) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    // Qt keeps JSON integers apart from reals: 1.0 or 1e3 are not ints here.
    const QVariant var = v.toVariant();
    if (var.typeId() != QMetaType::LongLong) return false;
    const qlonglong n = var.toLongLong();
    // Checked while still 64 bits wide: 2147483648 is refused here, where the cast below would
    // turn it into a negative index.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(n);
    return true;
}

const char* boolText(bool b) {
    return b ? "true" : "false";
}

}  // namespace

std::optional<AppConfigPo> AppConfigPo::fromPo(const QJsonObject& json) {
    AppConfigPo po;
    // The chain stops at the first wrong type. Fields read before that are already set in po, but
    // po is then discarded, so a caller gets a whole record or nothing. Unknown keys are not
    // looked at.
    const bool ok = readBool(json, "showBackGround", po.showBackGround) &&
                    readBool(json, "showOverlayTool", po.showOverlayTool) &&
                    readBool(json, "showPerformanceOverlay", po.showPerformanceOverlay) &&
                    readInt(json, "fontFamilyIndex", po.fontFamilyIndex) &&
                    readInt(json, "themeColorIndex", po.themeColorIndex) &&
                    readInt(json, "codeStyleIndex", po.codeStyleIndex) &&
                    readInt(json, "themeModeIndex", po.themeModeIndex) &&
                    readInt(json, "itemStyleIndex", po.itemStyleIndex) &&
                    readInt(json, "languageIndex", po.languageIndex);
    if (!ok) return std::nullopt;
    return po;
}

std::optional<AppConfigPo> AppConfigPo::fromJsonText(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // Well-formed JSON is not enough: an array such as [] parses without error and is still
    // refused.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return fromPo(doc.object());
}

QJsonObject AppConfigPo::toJson() const {
    return QJsonObject{{"showBackGround", showBackGround},
                       {"showOverlayTool", showOverlayTool},
                       {"showPerformanceOverlay", showPerformanceOverlay},
                       {"fontFamilyIndex", fontFamilyIndex},
                       {"themeColorIndex", themeColorIndex},
                       {"codeStyleIndex", codeStyleIndex},
                       {"themeModeIndex", themeModeIndex},
                       {"itemStyleIndex", itemStyleIndex},
                       {"languageIndex", languageIndex}};
}

// Written by hand to fix the key order. The values are bools and ints, so nothing needs escaping;
// a text field would. A new field has to be added here, in toJson and in fromPo, or it is lost
// between runs.
QByteArray AppConfigPo::toJsonText() const {
    QByteArray out;
    // The reserve just saves regrowing; a longer text still fits, as QByteArray grows by itself.
    out.reserve(220);
    out += "{\"showBackGround\":";
    out += boolText(showBackGround);
    out += ",\"showOverlayTool\":";
    out += boolText(showOverlayTool);
    out += ",\"showPerformanceOverlay\":";
    out += boolText(showPerformanceOverlay);
    out += ",\"fontFamilyIndex\":" + QByteArray::number(fontFamilyIndex);
    out += ",\"themeColorIndex\":" + QByteArray::number(themeColorIndex);
    out += ",\"codeStyleIndex\":" + QByteArray::number(codeStyleIndex);
    out += ",\"themeModeIndex\":" + QByteArray::number(themeModeIndex);
    out += ",\"itemStyleIndex\":" + QByteArray::number(itemStyleIndex);
    out += ",\"languageIndex\":" + QByteArray::number(languageIndex);
    out += '}';
    return out;
}

// ---- AppConfigState ----

AppConfigState AppConfigState::copyWith(const AppConfigChange& change) const {
    // An empty optional means "keep", so a change holding just a theme colour leaves the other
    // fields as they were.
    AppConfigState next = *this;
    if (change.fontFamily) next.fontFamily = *change.fontFamily;
    if (change.language) next.language = *change.language;
    if (change.themeColor) next.themeColor = *change.themeColor;
    if (change.themeMode) next.themeMode = *change.themeMode;
    return next;
}

namespace {
// Both ends are tested in signed arithmetic, so a negative index fails instead of turning into a
// huge unsigned one. With the eight colours, 7 passes while 8 and -1 fail.
template <typename List>
bool inList(const List& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size());
}
// The reverse of a lookup by index; -1 marks a value that is not listed, and inList refuses that
// number on the next load.
template <typename List, typename T>
int indexIn(const List& list, const T& value) {
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}
}  // namespace

std::optional<AppConfigState> AppConfigState::fromPo(const AppConfigPo& po) {
    // All four indices are checked before any lookup, because operator[] on std::array does no
    // range check of its own. One bad index rejects the whole record. The code and item style
    // indices have no list here and are carried over as they are.
    if (!inList(fontFamilySupport(), po.fontFamilyIndex) ||
        !inList(themeColorSupport(), po.themeColorIndex) || !inList(themeModeSupport(), po.themeModeIndex) ||
        !inList(languageSupport(), po.languageIndex))
        return std::nullopt;
    // Every field is overwritten below, so the state's own defaults do not show through: an empty
    // record gives showBackGround false, although a fresh AppConfigState has it true.
    AppConfigState s;
    s.fontFamily = fontFamilySupport().at(po.fontFamilyIndex);
    s.themeColor = themeColorSupport()[po.themeColorIndex];
    s.showBackGround = po.showBackGround;
    s.codeStyleIndex = po.codeStyleIndex;
    s.itemStyleIndex = po.itemStyleIndex;
    s.showPerformanceOverlay = po.showPerformanceOverlay;
    s.showOverlayTool = po.showOverlayTool;
    s.themeMode = themeModeSupport()[po.themeModeIndex];
    s.language = languageSupport()[po.languageIndex];
    return s;
}

// Undoes fromPo: each listed value becomes its position again, so blue is written as 4 and en_US
// as 1.
AppConfigPo AppConfigState::toAppConfigPo() const {
    AppConfigPo po;
    po.showBackGround = showBackGround;
    po.showOverlayTool = showOverlayTool;
    po.showPerformanceOverlay = showPerformanceOverlay;
    po.fontFamilyIndex = static_cast<int>(fontFamilySupport().indexOf(fontFamily));
    po.themeColorIndex = indexIn(themeColorSupport(), themeColor);
    po.codeStyleIndex = codeStyleIndex;
    po.themeModeIndex = indexIn(themeModeSupport(), themeMode);
    po.itemStyleIndex = itemStyleIndex;
    po.languageIndex = indexIn(languageSupport(), language);
    return po;
}

QString AppConfigState::toString() const {
    return QStringLiteral("AppState{fontFamily: ") + fontFamily +
           QStringLiteral(", themeColor: ThemeColor.") + themeColorName(themeColor) +
           QStringLiteral(", showBackGround: ") + boolText(showBackGround) +
           QStringLiteral(", codeStyleIndex: ") + QString::number(codeStyleIndex) +
           QStringLiteral(", itemStyleIndex: ") + QString::number(itemStyleIndex) +
           QStringLiteral(", showPerformanceOverlay: ") + boolText(showPerformanceOverlay) +
           QStringLiteral("}");
}

// ---- AppConfigCao ----

std::optional<AppConfigPo> AppConfigCao::read() const {
    const QVariant stored = m_store.value(QLatin1String(kKey));
    // A store without the key is read as an empty object, so a first run takes the same path as a
    // later one and ends up with the record's defaults.
    const QByteArray text = stored.isValid() ? stored.toString().toUtf8() : QByteArray("{}");
    return AppConfigPo::fromJsonText(text);
}

bool AppConfigCao::write(const AppConfigPo& po) {
    m_store.setValue(QLatin1String(kKey), QString::fromUtf8(po.toJsonText()));
    // QSettings writes to disk later on its own; its status tells whether the
    // store is usable at all.
    return m_store.status() == QSettings::NoError && m_store.isWritable();
}

// ---- SpStorage ----

SpStorage& SpStorage::instance() {
    static SpStorage storage;
    return storage;
}

bool SpStorage::initSp() {
    // Whichever initSp succeeds first decides the store; a later call, even with another file,
    // returns true and keeps the open one until close().
    if (m_store) return true;
    return open(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Pellomar"), QStringLiteral("pellomar")));
}

bool SpStorage::initSp(const QString& iniFile) {
    if (m_store) return true;
    return open(std::make_unique<QSettings>(iniFile, QSettings::IniFormat));
}

bool SpStorage::open(std::unique_ptr<QSettings> store) {
    // On failure the members are untouched and the rejected store is destroyed with the parameter,
    // so isOpen() stays false and initSp can be tried again.
    if (store->status() != QSettings::NoError) return false;
    m_store = std::move(store);
    // AppConfigCao keeps a reference to the store, so it is built after m_store has taken
    // ownership.
    _appConfig = std::make_unique<AppConfigCao>(*m_store);
    return true;
}

void SpStorage::close() {
    // The reader goes before the store it refers to. Pointers obtained earlier from cao() or
    // store() are dangling after this call.
    _appConfig.reset();
    m_store.reset();
}

// ---- AppStateRepository / AppConfigBloc ----

std::optional<AppConfigState> AppStateRepository::initApp() const {
    // The result is empty in three cases: the store is not open, the text does not decode, or an
    // index lies outside its list.
    AppConfigCao* cao = SpStorage::instance().cao();
    if (!cao) return std::nullopt;
    const std::optional<AppConfigPo> po = cao->read();
    if (!po) return std::nullopt;
    return AppConfigState::fromPo(*po);
}

void AppConfigBloc::initApp() {
    // Goes straight to emitState and not through change, so loading does not write the record
    // back. When nothing could be loaded, the current state stays and nobody is notified.
    if (const std::optional<AppConfigState> loaded = m_repository.initApp()) emitState(*loaded);
}

void AppConfigBloc::switchFontFamily(const QString& fontFamily) {
    // Only the listed families can be stored (by index).
    if (!fontFamilySupport().contains(fontFamily)) return;
    // The designated initialiser leaves the other optionals empty, so copyWith touches this one
    // field.
    change({.fontFamily = fontFamily});
}

void AppConfigBloc::switchThemeColor(ThemeColor color) {
    change({.themeColor = color});
}

void AppConfigBloc::changeThemeMode(ThemeModeSetting mode) {
    change({.themeMode = mode});
}

void AppConfigBloc::switchLanguage(Language language) {
    change({.language = language});
}

void AppConfigBloc::change(const AppConfigChange& change) {
    const AppConfigState next = m_state.copyWith(change);
    // Choosing the value already in use ends here, before the store is written: blue on a fresh
    // state costs neither a write nor a notification.
    if (next == m_state) return;
    // The write's outcome is not looked at: the new state holds for this run
    // whatever the store says.
    if (AppConfigCao* cao = SpStorage::instance().cao()) cao->write(next.toAppConfigPo());
    emitState(next);
}

void AppConfigBloc::emitState(const AppConfigState& state) {
    // change has already ruled out equal states; this test serves initApp, where the stored
    // settings may match the current ones.
    if (state == m_state) return;
    // Assigned before the notification, so that a listener calling state() reads the new settings.
    m_state = state;
    notifyListeners();
}

}  // namespace pellomar
