// What the three client apps write into their diagnostic logs: app
// identities, the label / event names per feature and the interaction kinds.
//
// The names here must stay in line with the label configuration files in
// assets/data/; tools/sample_gen/check_samples.py cross-checks them.
#pragma once

#include <cstdint>
#include <string_view>

namespace pellomar::samplegen {

// Holds the constant tables from which log records get their app identity, labels, event names and
// interaction kinds. An App value serves both as a table index and, through app_bit(), as a bit in
// the apps masks that say which app ships a feature or interaction. Feature records are addressed
// by feature, group and event position, and one position picks the iOS name and its Android
// counterpart alike. Interaction records read their row directly: the opening event, the steps in
// order, then the close event. Nothing here changes at run time, but row order and list order are
// part of the interface.
enum class App : std::uint8_t { DV = 0, SL = 1, BK = 2 };
enum class Plat : std::uint8_t { Android = 0, Ios = 1 };

// Sizes kApps, kAppInfo and the per-app text tables in class_requests.cpp. Raising it without
// adding rows still compiles: the missing kApps entry becomes App::DV and missing strings become
// null pointers.
inline constexpr int kAppCount = 3;
inline constexpr App kApps[kAppCount] = {App::DV, App::SL, App::BK};

// These bits must equal app_bit() of the same app, because the masks are written with the
// constants while app_bit() derives the bit from the enum value. App::BK is 2, so app_bit() gives
// 1 << 2 = 4, which is kBK.
inline constexpr std::uint8_t kDV = 1;
inline constexpr std::uint8_t kSL = 2;
inline constexpr std::uint8_t kBK = 4;
inline constexpr std::uint8_t kAll = kDV | kSL | kBK;

// The shift is done in unsigned int and then narrowed to the mask type, so an App value above 7
// would lose its bit and match no mask.
constexpr std::uint8_t app_bit(App app) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(app));
}
// The enum values must stay contiguous from 0, since this result indexes arrays of kAppCount rows
// without a bounds check.
constexpr int app_index(App app) {
    return static_cast<int>(app);
}

// One row per app; the strings are literals, so the pointers stay valid for the whole run and
// nobody frees them.
struct AppInfo {
    const char* code;           // "DV"
    const char* name;           // brand name
    const char* android_appid;  // "appid" of Android entries
    const char* ios_clientid;   // "clientid" of iOS entries
    // Put in front of names from features that are not shared: with prefix "SL", the suffix
    // "LoginLabel" becomes "SLLoginLabel".
    const char* ios_prefix;     // prefix of the app's own iOS labels and events
    const char* api_host;
    // Stored complete, not built from ios_prefix: the SL row carries a label that starts with
    // "DV", so deriving it from the prefix would give a different name.
    const char* lifecycle_label;  // iOS live-room lifecycle label
    const char* ua_name;          // iOS User-Agent product
    const char* android_package;
};

// Rows are in the order of App, because app_info() looks them up by position. The code field is
// not compared with the app, so a swapped pair of rows would go unnoticed and give one app the
// other's identity.
inline constexpr AppInfo kAppInfo[kAppCount] = {
    {"DV", "Dorvane", "1305801", "quality", "DV", "https://api.dorvane.com", "DVLiveRoomLifeCycleLabel",
     "Dorvane", "com.dorvane.student"},
    {"SL", "Strell", "1005538", "strell", "SL", "https://api.strell.com", "DVLiveRoomLifeCycleLabel",
     "Strell", "com.strell.kids"},
    {"BK", "Belisk", "2201337", "read", "BK", "https://api.belisk.com", "DVReadClassRoomLifeCycleLabel",
     "Belisk", "com.belisk.read"},
};

// Returns a reference into the static table, so callers may keep it or its strings for as long as
// they like.
constexpr const AppInfo& app_info(App app) {
    return kAppInfo[app_index(app)];
}

// ---------------------------------------------------------------------------
// Fixed names of the shared live-class SDK.

inline constexpr const char* kHttpSuccessLabel = "DVHttpRequestSuccess";
// The text says "Status" where the constant says failure, so a search through written logs has to
// use the text.
inline constexpr const char* kHttpFailureLabel = "DVHttpRequestStatus";
inline constexpr const char* kHttpSlowLabel = "DVHttpRequestSlow";
inline constexpr const char* kHttpSuccessEvent = "DVHttpResponseSuccessfulData";
inline constexpr const char* kHttpFailureEvent = "DVHttpResponseFailureData";
inline constexpr const char* kAndroidHttpEvent = "debug_http_response_log_v1";

// The path of CoreBuilder::heartbeat(), for live classes and playback alike; the isPlayback
// parameter tells the two apart.
inline constexpr const char* kHeartbeatPath = "/v1/student/duration/push";
// Class entry uses this path for a live class and kPlaybackEnterPath for a recording;
// Session::playback decides.
inline constexpr const char* kPlanEnterPath = "/v1/student/classroom/plan/enter";
inline constexpr const char* kPlaybackEnterPath = "/v1/student/classroom/playback/enter";
// Requested only when a recording is entered, after the entry request has succeeded.
inline constexpr const char* kMetadataPath = "/v1/student/playback/metadata/get";

// iOS live-room controller events (label: AppInfo::lifecycle_label).
inline constexpr const char* kIosRoomInit = "DVLiveBaseRoomControllerInit";
// Written after the successful entry request, while the init event comes before the first attempt.
// A failed first attempt therefore falls between the two.
inline constexpr const char* kIosRoomDidLoad = "DVLiveBaseRoomControllerViewDidLoad";
inline constexpr const char* kIosRoomDidDisappear = "DVLiveBaseRoomControllerViewDidDisappear";
inline constexpr const char* kIosRoomDealloc = "DVLiveBaseRoomControllerViewDealloc";
// One name covers going to the background and coming back. The notification name that lifecycle()
// appends to the attachment is what separates the two records.
inline constexpr const char* kIosRoomStateChanged = "DVLiveBaseRoomControllerApplicationStateChanged";

// Android live-room activity events (they are their own labels).
inline constexpr const char* kAndroidRoomCreate = "live_room_activity_create";
// Written on entering the room and again after each background period, so it does not mark a new
// visit by itself; kAndroidRoomCreate does.
inline constexpr const char* kAndroidRoomResume = "live_room_activity_resume";
// Written both when a background period starts and when the student leaves. A pause followed by
// kAndroidRoomStop is a real exit; one followed by kAndroidAppBackground is not.
inline constexpr const char* kAndroidRoomPause = "live_room_activity_pause";
inline constexpr const char* kAndroidRoomStop = "live_room_activity_stop";
// lifecycle() compares the event text with this constant to set isFinishing, so a destroy record
// made with another string would carry false.
inline constexpr const char* kAndroidRoomDestroy = "live_room_activity_destroy";
inline constexpr const char* kAndroidAppBackground = "live_room_app_background";
inline constexpr const char* kAndroidAppForeground = "live_room_app_foreground";

// ---------------------------------------------------------------------------
// Features that write general (business / diagnostic) records.

enum class Feature : std::uint8_t {
    // Values are positions in kFeatures. A new feature needs its enumerator and its row at the
    // same place, or every later feature would pick up its neighbour's names.
    Irc,
    Player,
    Rtc,
    Courseware,
    LiveRoomUi,
    Login,
    PageRouter,
    Homework,
    WrongBook,
    PictureBook,
    ReadEvaluate,
    CheckIn,
    MallPay,
    Download,
    Monitor,
    Network,
    Push,
    // Has no row in kFeatures and must not be passed to feature_info().
    Count
};

// Unused slots of a list are null. The longest list, that of Rtc, has seven names, so a null still
// follows it; a list of eight would compile but leave no null to stop at.
inline constexpr int kMaxEvents = 8;

// One iOS label with the events written under it, and the Android events
// that correspond one to one (same index).
struct LabelGroup {
    // Null in the second group of a feature that has just one group, so test it before using that
    // group.
    const char* ios_label;  // shared labels are complete, app labels are a suffix
    // Callers select an event by its position. For Irc group 0, index 2 is the disconnect and
    // index 3 the reconnect, and class_room.cpp passes these numbers literally. Append new names
    // at the end; inserting one in the middle silently changes what existing calls write.
    const char* ios_events[kMaxEvents];
    // The index is the sole link to the iOS name, as the words can differ: "AppMainThreadLag"
    // pairs with "app_anr" and "PSIJKPlayerPlaybackDidFinish" with "psijk_player_complete". Both
    // lists need the same length.
    const char* android_events[kMaxEvents];
};

// A row describes one feature for both platforms; the apps mask, not a missing row, expresses that
// an app lacks it.
struct FeatureInfo {
    // Repeats the row's position. feature_info() does not check it, so it documents the order but
    // does not enforce it.
    Feature feature;
    const char* folder;
    // The names in shared rows already start with "DV" or "PSIJK", so marking such a row as not
    // shared would put a second prefix before them.
    bool shared;        // shared SDK: iOS names used as written; else prefixed with the app's prefix
    // Test it with app_bit(). Homework has kDV | kSL = 3, and 3 & app_bit(App::BK) is 3 & 4 = 0,
    // so BK does not ship it.
    std::uint8_t apps;  // apps that ship the feature
    // Records made through CoreBuilder::room_record() take their Android label from
    // Scribe::room_page() instead, because the same feature can be used in the live room or in
    // playback.
    const char* android_page;
    LabelGroup groups[2];
};

// clang-format off
inline constexpr FeatureInfo kFeatures[] = {
    {Feature::Irc, "IRC", true, kAll, "LiveRoomActivity",
     {{"DVIrcConnectLabel",
       {"DVIrcConnectStart", "DVIrcConnectSuccess", "DVIrcDisconnect", "DVIrcReconnect"},
       {"irc_connect_start", "irc_connect_success", "irc_disconnect", "irc_reconnect"}},
      {"DVIrcMessageLabel",
       {"DVIrcReceiveMessage", "DVIrcSendMessage"},
       {"irc_receive_msg", "irc_send_msg"}}}},
    {Feature::Player, "PSIJKPlayer播放器", true, kAll, "VideoPlayerActivity",
     {{"PSIJKPlayerLabel",
       {"PSIJKPlayerPrepareToPlay", "PSIJKPlayerFirstVideoFrameRendered", "PSIJKPlayerBufferingStart",
        "PSIJKPlayerBufferingEnd", "PSIJKPlayerPlaybackDidFinish", "PSIJKPlayerError"},
       {"psijk_player_prepare", "psijk_player_first_frame", "psijk_player_buffering_start",
        "psijk_player_buffering_end", "psijk_player_complete", "psijk_player_error"}},
      {"PSIJKPlayerStatLabel", {"PSIJKPlayerStatistics"}, {"psijk_player_statistics"}}}},
    {Feature::Rtc, "RTC音视频", true, kAll, "LiveRoomActivity",
     {{"DVRtcEngineLabel",
       {"DVRtcJoinChannel", "DVRtcJoinChannelSuccess", "DVRtcLeaveChannel", "DVRtcNetworkQuality",
        "DVRtcRemoteVideoStateChanged", "DVRtcAudioRouteChanged", "DVRtcLocalAudioStats"},
       {"rtc_join_channel", "rtc_join_channel_success", "rtc_leave_channel", "rtc_network_quality",
        "rtc_remote_video_state", "rtc_audio_route_changed", "rtc_local_audio_stats"}},
      {nullptr, {}, {}}}},
    {Feature::Courseware, "课件", true, kAll, "LiveRoomActivity",
     {{"DVCoursewareLabel",
       {"DVCoursewareDownloadStart", "DVCoursewareDownloadFinish", "DVCoursewareLoadFinish",
        "DVCoursewarePageTurn", "DVCoursewareLoadError"},
       {"courseware_download_start", "courseware_download_finish", "courseware_load_finish",
        "courseware_page_turn", "courseware_load_error"}},
      {nullptr, {}, {}}}},
    {Feature::LiveRoomUi, "直播间", true, kAll, "LiveRoomActivity",
     {{"DVLiveRoomUILabel",
       {"DVLiveRoomChatPanelShow", "DVLiveRoomChatSend", "DVLiveRoomFullScreen", "DVLiveRoomLikeClick",
        "DVLiveRoomNetworkTip"},
       {"live_room_chat_panel_show", "live_room_chat_send", "live_room_full_screen", "live_room_like_click",
        "live_room_network_tip"}},
      {nullptr, {}, {}}}},
    {Feature::Login, "登录", false, kAll, "LoginActivity",
     {{"LoginLabel",
       {"LoginStart", "LoginSuccess", "LoginFailure", "Logout", "TokenRefresh"},
       {"login_start", "login_success", "login_failure", "logout", "token_refresh"}},
      {nullptr, {}, {}}}},
    {Feature::PageRouter, "页面路由", false, kAll, "MainActivity",
     {{"PageRouterLabel", {"PageEnter", "PageLeave"}, {"page_enter", "page_leave"}},
      {nullptr, {}, {}}}},
    {Feature::Homework, "作业", false, kDV | kSL, "HomeworkActivity",
     {{"HomeworkLabel",
       {"HomeworkListLoad", "HomeworkOpen", "HomeworkSubmit", "HomeworkPhotoUpload"},
       {"homework_list_load", "homework_open", "homework_submit", "homework_photo_upload"}},
      {nullptr, {}, {}}}},
    {Feature::WrongBook, "错题本", false, kSL, "WrongBookActivity",
     {{"WrongBookLabel",
       {"WrongBookOpen", "WrongBookExport", "WrongBookRedo"},
       {"wrong_book_open", "wrong_book_export", "wrong_book_redo"}},
      {nullptr, {}, {}}}},
    {Feature::PictureBook, "绘本阅读", false, kBK, "PictureBookActivity",
     {{"PictureBookLabel",
       {"PictureBookOpen", "PictureBookPageTurn", "PictureBookAudioPlay", "PictureBookFinish"},
       {"picture_book_open", "picture_book_page_turn", "picture_book_audio_play", "picture_book_finish"}},
      {nullptr, {}, {}}}},
    {Feature::ReadEvaluate, "朗读评测", false, kBK, "ReadEvaluateActivity",
     {{"ReadEvaluateLabel",
       {"ReadEvaluateStart", "ReadEvaluateUpload", "ReadEvaluateResult"},
       {"read_evaluate_start", "read_evaluate_upload", "read_evaluate_result"}},
      {nullptr, {}, {}}}},
    {Feature::CheckIn, "阅读打卡", false, kBK, "CheckInActivity",
     {{"CheckInLabel",
       {"CheckInShow", "CheckInSubmit", "CheckInShare"},
       {"read_check_in_show", "read_check_in_submit", "read_check_in_share"}},
      {nullptr, {}, {}}}},
    {Feature::MallPay, "商城支付", false, kAll, "MallActivity",
     {{"MallLabel", {"MallGoodsShow", "MallGoodsDetail"}, {"mall_goods_show", "mall_goods_detail"}},
      {"PayLabel",
       {"PayOrderCreate", "PayStart", "PaySuccess", "PayCancel"},
       {"pay_order_create", "pay_start", "pay_success", "pay_cancel"}}}},
    {Feature::Download, "资源下载", false, kDV, "MainActivity",
     {{"ResourceDownloadLabel",
       {"ResourceDownloadStart", "ResourceDownloadFinish", "ResourceDownloadFail"},
       {"resource_download_start", "resource_download_finish", "resource_download_fail"}},
      {nullptr, {}, {}}}},
    {Feature::Monitor, "性能监控", false, kAll, "MainActivity",
     {{"AppMonitorLabel",
       {"AppLaunch", "AppMemoryWarning", "AppMainThreadLag", "AppCrashReportUpload"},
       {"app_launch", "app_memory_low", "app_anr", "app_crash_report_upload"}},
      {nullptr, {}, {}}}},
    {Feature::Network, "网络状态", false, kDV | kSL, "MainActivity",
     {{"ReachabilityLabel", {"ReachabilityChanged"}, {"network_changed"}},
      {nullptr, {}, {}}}},
    {Feature::Push, "推送", false, kAll, "MainActivity",
     {{"PushLabel",
       {"PushReceive", "PushClick", "PushTokenRegister"},
       {"push_receive", "push_click", "push_token_register"}},
      {nullptr, {}, {}}}},
};
// clang-format on

constexpr const FeatureInfo& feature_info(Feature f) {
    // Plain indexing with no search: Feature::Login is 5 and returns the sixth row. This holds
    // only while rows and enumerators are in the same order.
    return kFeatures[static_cast<int>(f)];
}

// ---------------------------------------------------------------------------
// Interaction kinds pushed by the teaching system during a live class.

inline constexpr int kMaxSteps = 4;

// Describes one interaction from its opening message to its close, and how the playback metadata
// reports it. Both the room records and the metadata reply read the same row, so a change here
// shows up in both.
struct InteractKind {
    // Also acts as a key: the builders compare it with "切流" to add the stream mode and leave out
    // the end time, and with "红包" to add isRob. Renaming either folder here alone would switch
    // that handling off without an error.
    const char* folder;     // display folder, also the Chinese category name
    // One of several spellings of the category in metadata replies; the folder name, and at times
    // extra, can appear in its place.
    const char* code;       // category code of the playback service
    // Must not be null, since the metadata code tests its first character.
    const char* extra;      // further category names ("" when none)
    const char* ios_label;  // label of the shared SDK
    // Serves twice: as the key of the IRC message that announces the interaction and as the event
    // name of the record that follows 40 ms later.
    const char* begin;      // event that opens an interaction
    // Tested by its first character, so it must point to a string even when there is no close
    // event. Such a kind gets neither a closing IRC message nor a closing record.
    const char* close;      // event that closes it ("" when none)
    // Filled from the front; reading stops at the first null or after kMaxSteps. The rows
    // "single_stage" and "voice_link" use all four slots and so have no null after them, which is
    // why a reader must check the count before the pointer.
    const char* steps[kMaxSteps];
    std::uint8_t apps;
    // Selects more than the name of the id: 0 also adds a round number, and 2 writes isRob and a
    // coin amount with no id, so such an event cannot be matched to its room records by id.
    std::uint8_t
        meta_id;  // how the playback service names the id: 0 interactionId, 1 interactId, 2 none (isRob)
    // A relative share, not a percentage: the values of the table add up to 152.
    std::uint16_t weight;
};

// clang-format off
inline constexpr InteractKind kKinds[] = {
    {"未来课件", "future_courseware", "", "DVFutureCoursewareLabel", "irc_future_courseware_publish",
     "irc_future_courseware_close", {"courseware_page_show", "courseware_answer_submit"}, kDV | kSL, 0, 30},
    {"投票", "vote", "", "DVVoteLabel", "irc_vote_publish", "irc_vote_close",
     {"vote_panel_show", "vote_submit", "vote_result_show"}, kAll, 0, 14},
    {"大题互动", "big_question", "", "DVBigQuestionLabel", "irc_big_question_publish", "irc_big_question_close",
     {"big_question_show", "big_question_submit"}, kDV | kSL, 0, 10},
    {"自传互动题", "self_upload_question", "", "DVSelfUploadQuestionLabel", "irc_self_upload_publish",
     "irc_self_upload_close", {"self_upload_camera_open", "self_upload_photo_submit"}, kDV, 1, 5},
    {"红包", "red_packet", "rob_red_packet", "DVRedPacketLabel", "irc_red_packet_publish", "irc_red_packet_close",
     {"red_packet_show", "red_packet_click", "red_packet_result"}, kAll, 2, 12},
    {"卡牌", "card", "", "DVCardLabel", "irc_card_publish", "irc_card_close",
     {"card_show", "card_flip", "card_reward"}, kAll, 0, 6},
    {"宝箱", "treasure_box", "", "DVTreasureBoxLabel", "irc_treasure_box_publish", "irc_treasure_box_close",
     {"treasure_box_show", "treasure_box_open"}, kAll, 0, 6},
    {"切流", "switch_stream", "", "DVStreamSwitchLabel", "irc_switch_stream", "",
     {"stream_switch_start", "stream_switch_finish"}, kAll, 1, 8},
    {"闪光时刻", "shining_moment", "", "DVShiningMomentLabel", "irc_shining_moment_publish",
     "irc_shining_moment_close", {"shining_moment_show", "shining_moment_like"}, kDV | kBK, 0, 5},
    {"朗读时刻", "read_aloud", "", "DVReadAloudLabel", "irc_read_aloud_publish", "irc_read_aloud_close",
     {"read_aloud_record_start", "read_aloud_record_upload", "read_aloud_score"}, kDV | kBK, 0, 7},
    {"辩论会", "debate", "辩论赛", "DVDebateLabel", "irc_debate_publish", "irc_debate_close",
     {"debate_side_choose", "debate_speak_start", "debate_speak_end"}, kDV | kBK, 1, 3},
    {"轮流发言", "speak_in_turn", "顺次发言", "DVSpeakInTurnLabel", "irc_speak_in_turn_publish",
     "irc_speak_in_turn_close", {"speak_in_turn_my_turn", "speak_in_turn_mic_open"}, kDV, 1, 3},
    {"一起读书", "read_together", "一起阅读", "DVReadTogetherLabel", "irc_read_together_publish",
     "irc_read_together_close", {"read_together_page_sync", "read_together_mic_open"}, kDV | kBK, 1, 4},
    {"举手发言", "raise_hand", "", "DVRaiseHandLabel", "irc_raise_hand_publish", "irc_raise_hand_close",
     {"raise_hand_click", "raise_hand_selected", "raise_hand_mic_open"}, kAll, 0, 6},
    {"单人上台", "single_stage", "", "DVSingleStageLabel", "irc_single_stage_publish", "irc_single_stage_close",
     {"single_stage_selected", "single_stage_camera_open", "single_stage_stream_publish", "single_stage_leave"},
     kAll, 1, 8},
    {"点名发言", "call_name", "", "DVCallNameLabel", "irc_call_name_publish", "irc_call_name_close",
     {"call_name_selected", "call_name_mic_open"}, kDV, 0, 3},
    {"同时发言", "speak_together", "", "DVSpeakTogetherLabel", "irc_speak_together_publish",
     "irc_speak_together_close", {"speak_together_mic_open", "speak_together_volume"}, kDV | kSL, 0, 3},
    {"语音发言", "voice_speak", "", "DVVoiceSpeakLabel", "irc_voice_speak_publish", "irc_voice_speak_close",
     {"voice_speak_record_start", "voice_speak_upload"}, kDV, 0, 3},
    {"视频连麦", "video_link", "", "DVVideoLinkLabel", "irc_video_link_publish", "irc_video_link_close",
     {"video_link_invite", "video_link_accept", "video_link_stream_publish"}, kDV | kSL, 1, 3},
    {"语音连麦", "voice_link", "", "DVVoiceLinkLabel", "irc_voice_link_publish", "irc_voice_link_close",
     {"voice_link_invite", "voice_link_accept", "voice_link_mic_open", "voice_link_hang_up"}, kAll, 1, 7},
    {"快问快答", "quick_answer", "", "DVQuickAnswerLabel", "irc_quick_answer_publish", "irc_quick_answer_close",
     {"quick_answer_show", "quick_answer_submit", "quick_answer_rank"}, kDV | kSL, 0, 6},
};
// clang-format on

inline constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);

// Categories the playback service uses that the tool has no folder for.
inline constexpr const char* kUnknownCategories[] = {"board_write", "teacher_mark", "courseware_turn_page",
                                                     "praise_wall"};

}  // namespace pellomar::samplegen
