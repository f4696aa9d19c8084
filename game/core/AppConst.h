/*
 * Holds compile-time strings, flags and limits, two lists of table names, and the helpers that
 * turn a key pattern into a key. A per-build value starts as a macro with a default, which a
 * definition made earlier replaces, and AppConst then exposes it as a typed constant.
 */
#pragma once
// Fixed settings of the game. The store links and advertising identifiers are per-build settings
// (CMake cache variables of the same names); none of them is a secret.
#include <string>

#ifndef QUELT_LIKE_URL
// A replacement must expand to a quoted string, since it initialises a const char*, and must be
// the same in every source file that includes this header.
#define QUELT_LIKE_URL "https://play.example.com/store/apps/details?id=com.tervolin.quelt"
#endif
#ifndef QUELT_MORE_GAME_URL
#define QUELT_MORE_GAME_URL "https://play.example.com/store/apps/dev?id=tervolin"
#endif
#ifndef QUELT_ADMOB_ID
// An AdMob app id has a tilde before its last part and the ad unit ids below have a slash; the two
// kinds are not interchangeable.
#define QUELT_ADMOB_ID "ca-app-pub-0000000000000000~0000000001"
#endif
#ifndef QUELT_ADMOB_BANNER_ID
#define QUELT_ADMOB_BANNER_ID "ca-app-pub-0000000000000000/0000000002"
#endif
#ifndef QUELT_ADMOB_INTER_ID
#define QUELT_ADMOB_INTER_ID "ca-app-pub-0000000000000000/0000000003"
#endif
#ifndef QUELT_ADMOB_REWARD_ID
#define QUELT_ADMOB_REWARD_ID "ca-app-pub-0000000000000000/0000000004"
#endif
#ifndef QUELT_BYTEDANCE_APP_ID
// Quoted although it is all digits, because ByteDanceManager takes its ids as strings.
#define QUELT_BYTEDANCE_APP_ID "5000001"
#endif
#ifndef QUELT_BYTEDANCE_BANNER_ID
#define QUELT_BYTEDANCE_BANNER_ID "900000001"
#endif
#ifndef QUELT_BYTEDANCE_INTER_ID
#define QUELT_BYTEDANCE_INTER_ID "900000002"
#endif
#ifndef QUELT_BYTEDANCE_REWARD_ID
#define QUELT_BYTEDANCE_REWARD_ID "900000003"
#endif

namespace quelt {

struct AppConst {
    static constexpr bool HideMoreGame = false;
    static constexpr bool HideAppraise = false;
    static constexpr const char* KeyCoTop = "ShowTop";
    static constexpr const char* KeyCoPause = "Pause";
    // A number, unlike KeyLevelMax below, which is a text key.
    static constexpr int LevelMax = 61;
    static constexpr const char* KeyLanguage = "Language";
    static constexpr const char* KeyShake = "Shake";
    static constexpr const char* KeySoundBGM = "SoundBGM";
    static constexpr const char* KeySoundEffect = "SoundEffect";
    static constexpr const char* KeyLevelMax = "LevelMax";
    // A pattern, not a finished key: passed through FormatKey with "7" it gives "7Death".
    static constexpr const char* KeyLevelDeath = "{0}Death";
    static constexpr const char* KeyPassCount = "PassCount";
    static constexpr const char* LikeUrl = QUELT_LIKE_URL;
    static constexpr const char* MoreGameUrl = QUELT_MORE_GAME_URL;
    static constexpr const char* AdMobID = QUELT_ADMOB_ID;
    static constexpr const char* AdMobBannerID = QUELT_ADMOB_BANNER_ID;
    static constexpr const char* AdMobInterID = QUELT_ADMOB_INTER_ID;
    static constexpr const char* AdMobRewardID = QUELT_ADMOB_REWARD_ID;
    static constexpr const char* ByteDanceAppID = QUELT_BYTEDANCE_APP_ID;
    static constexpr const char* ByteDanceAppName = "Morvane_android";
    static constexpr const char* ByteDanceBannerID = QUELT_BYTEDANCE_BANNER_ID;
    static constexpr const char* ByteDanceInterID = QUELT_BYTEDANCE_INTER_ID;
    static constexpr const char* ByteDanceRewardVideoID = QUELT_BYTEDANCE_REWARD_ID;
};

// Read-only tables, in declaration order (the store skips the first, which localisation reads).
struct DataFile {
    static constexpr const char* Language = "Language";
    static constexpr const char* LevelInfo = "LevelInfo";
    // Written by hand, so a name added above must be added here too. Language has to stay first,
    // because the store skips index 0.
    static constexpr const char* kAll[] = {Language, LevelInfo};
};

struct SerializeFile {
    static constexpr const char* GameGlobal = "GameGlobal";
    static constexpr const char* kAll[] = {GameGlobal};
};

// "{0}Death" with {0} = name.
std::string FormatKey(const std::string& pattern, const std::string& arg0);
// Fills {0} first, then {1}: "{0}_{1}" with "a" and "b" gives "a_b".
std::string FormatKey(const std::string& pattern, const std::string& arg0, const std::string& arg1);

}  // namespace quelt
