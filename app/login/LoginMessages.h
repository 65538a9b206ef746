/*
 * Holds the fixed texts that LoginFlow returns and TFormLogin shows. Several pair an English and a
 * Thai sentence split by a carriage return. The prefixes are completed at run time with a store
 * code, an address or a masked e-mail. The two placeholders are also the values compared with the
 * edit boxes' texts, so changing one changes what counts as an empty box.
 */
#pragma once

#include <string>

namespace quillby::login {

// The login dialog's texts, byte for byte ("\r" is one carriage return).
inline const std::string kOffline = "Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้";
inline const std::string kFillIn = "Please fill in username and password.\rกรุณากรอกชื่อผู้ใช้และรหัสผ่านเพื่อเข้าสู่ระบบ";
inline const std::string kInvalidUser = "Username or password is invalid.\rชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง";
inline const std::string kDataErrorPrefix = "Login Data Error.  \rพบข้อผิดพลาดในข้อมูลล็อกอิน แต่ใจเย็นๆ รีบแจ้งให้เราทราบที่";
inline const std::string kSupportEmail = "support@quillby.example";
inline const std::string kLoginFailedPrefix = "ล็อกอินไม่สำเร็จ\rError type : ";
inline const std::string kForgetNeedsUser =
    "กรุณากรอก username เพื่อขอ password ใหม่ เราจะส่งอีเมล์สำหรับรีเซ็ต password ไปให้ ที่อีเมล์ที่คุณลงทะเบียนไว้กับ Nuv";
inline const std::string kPasswordSentPrefix = "Request password have been sent to your email : กรุณาเช็คอีเมลของคุณ ที่ ";
inline const std::string kNoSuchUser = "Username not found.\rไม่พบ user นี้ในระบบ";
inline const std::string kCannotSendEmail = "Cannot send email.\rไม่สามารถส่งอีเมลไปที่ user นี้ได้";
inline const std::string kRequestFailedPrefix = "Request new password Not success.\rError type : ";
inline const std::string kConfirmDeleteData = "Do you want to delete all user data?";
inline const std::string kConfirmDeleteBooks = "Do you want to delete all downloaded books and user data?";

inline const std::string kUserPlaceholder = "Username";
inline const std::string kPasswordPlaceholder = "Password";

}  // namespace quillby::login
