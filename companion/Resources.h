// Identifiers and strings of Tirvel's resources.
#pragma once

namespace tirvel {

constexpr int IDD_GENERATOR = 103;
constexpr int IDS_APP_TITLE = 103;
constexpr int IDS_HELLO = 106;
constexpr int IDC_TIRVEL = 109;  // class name string, class menu
constexpr int IDI_TIRVEL = 107;  // large and small icon of the hidden window's class
constexpr int IDI_SMALL = 108;
constexpr int IDM_ABOUT = 104;
constexpr int IDM_EXIT = 105;
constexpr int IDB_WAVES = 130;

// Dialog controls.
constexpr int IDC_PICTURE = 2;
constexpr int IDC_FREQ_UP_1000 = 1001;
constexpr int IDC_FREQ_UP_100 = 1002;
constexpr int IDC_FREQ_UP_10 = 1003;
constexpr int IDC_FREQ_UP_1 = 1004;
constexpr int IDC_FREQ_DOWN_1000 = 1005;
constexpr int IDC_FREQ_DOWN_100 = 1006;
constexpr int IDC_FREQ_DOWN_10 = 1007;
constexpr int IDC_FREQ_DOWN_1 = 1008;
constexpr int IDC_AMP_UP_10 = 1009;
constexpr int IDC_AMP_UP_1 = 1010;
constexpr int IDC_AMP_DOWN_10 = 1011;
constexpr int IDC_AMP_DOWN_1 = 1012;
constexpr int IDC_SINE = 1013;
constexpr int IDC_SQUARE = 1014;
constexpr int IDC_RAMP = 1015;
constexpr int IDC_FREQUENCY = 1016;
constexpr int IDC_AMPLITUDE = 1017;
constexpr int IDC_STATUS = 1019;

// Copies string `id` of the string table into `buffer` (at most size - 1
// bytes and a NUL) and returns its length; 0 for an unknown string.
int LoadStringA(int id, char* buffer, int size);

}  // namespace tirvel
