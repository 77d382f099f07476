#pragma once
// The game's key-to-text store on top of the device's settings store. Every
// value is written plainly under its key and, scrambled, under the key + "mh";
// a read gives the value only when the scrambled copy unscrambles to it, so a
// value edited by hand or carried to another device reads back as missing.
#include <array>
#include <string>
#include <string_view>
#include <vector>

class SaveLoadData {
 public:
  // The scrambler key. This starting text is in force only until the profile
  // load puts the device's key in (see Modules::LoadDataSave).
  static inline const std::string kStartingKey = "k3v9q2";
  static inline std::string khoaBiMat = kStartingKey;

  // The character table. Its order is part of the save format: changing it
  // makes every existing save unreadable.
  static constexpr size_t N = 67;
  static const std::array<std::string, N> banKyTu;

  static void SaveData(std::string_view varName, std::string_view data, bool MaHoa);
  static std::string LoadData(std::string_view varName, bool MaHoa);
  static void DeleteVar(std::string_view varName);
  static void DeleteAllVar(std::string_view varName);

  // A value whose copies disagree (edited by hand, damaged on disk) reads as
  // missing and is logged once per key; ResetReports starts that over, or
  // stays quiet when every value is known to fail (a key that is not the
  // profile's).
  static void ResetReports(bool report = true);
  // How many saved values verify under `key` and how many do not. Values
  // with characters outside the table are left out: they never verify.
  struct KeyCheck {
    int verified = 0;
    int failed = 0;
  };
  static KeyCheck CheckKey(std::string_view key);

  static std::string MaHoaVigenere(std::string_view banro, std::string_view khoa);
  static std::string GiaiMaVigenere(std::string_view banma, std::string_view khoa);
  static std::vector<int> ViTriPhanTuKhoa(std::string_view chuoi, std::string_view khoa);
};
