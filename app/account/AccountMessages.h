/*
 * Fixed texts the account dialogs show in message boxes, kept as UTF-8 std::string constants and
 * turned into QString only when shown. The Read*Reply functions pick among them by the store's
 * reply, and the dialogs show the rest after their own field checks, as the password dialog does
 * with kRequiredFieldEmpty and kNewPasswordsDiffer. The sign-up texts are mostly Thai; the profile
 * and password texts are English.
 */
#pragma once

#include <string>

namespace quillby::account {

// The account dialogs' texts, byte for byte ("\r" is one carriage return).
inline const std::string kOffline = "Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้";

// Sign-up.
inline const std::string kSignUpMissingField = "ข้อมูลที่กรอกไม่ครบถ้วน";
inline const std::string kSignUpPasswordsDiffer = "Password ที่กรอกซ้ำ ไม่ตรงกับ Password อันแรก";
inline const std::string kSignUpBadUserName =
    "ชื่อผู้ใช้ไม่ถูกต้อง ต้องเริ่มต้นด้วยตัวเลขหรือตัวอักษร ห้ามใส่อักษรพิเศษ นอกจาก A-z, 0-9 และ ._-@ . @";
inline const std::string kSignUpBadPassword =
    "Password ที่กรอกซ้ำไม่เหมือนกัน  หรือมีตัวอักษรที่ใช้ไม่ได้ผสมอยู่\rpassword สยาวได้ 4-32 ตัวอักษร และห้ามใส่อักษรพิเศษ "
    "นอกจาก ภาษาไทย , A-z, 0-9 และ ._-@ . @";
inline const std::string kSignUpBadEmail = "อีเมล์ไม่ถูกต้อง  กรุณากรอกใหม่อีกครั้ง";
inline const std::string kSignUpBadDisplayName = "ชื่อที่ใช้แสดงผลไม่ถูกต้อง  กรุณากรอกใหม่อีกครั้ง";
inline const std::string kSignUpBadFirstName =
    "First name is invalid. Please re-check that your First name contains only A-z, 0-9 and ._-@";
inline const std::string kSignUpBadLastName =
    "Last name is invalid. Please re-check that your Last name contains only A-z, 0-9 and ._-@";
inline const std::string kSignUpDone = "สร้างยูเซอร์ใหม่สำเร็จแล้ว";
inline const std::string kSignUpUserTaken = "ชื่อยูเซอร์นี้มีผู้ใช้แล้ว  กรุณาเปลี่ยนชื่อยูเซอร์";
inline const std::string kSignUpEmailTaken = "อีเมล์นี้มีผู้ใช้อยู่แล้ว กรุณาเปลี่ยนอีเมล์หรือล็อกอินด้วยยูเซอร์ของคุณ";
// ReadSignUpReply appends the store's message as it came, so a reply with message X shows as this
// prefix followed directly by X.
inline const std::string kSignUpFailedPrefix = "สร้าง Account ไม่สำเร็จ\rError type : ";

// Profile and password.
inline const std::string kRequiredFieldEmpty = "Required field is empty";
inline const std::string kProfileBadEmail = "E-Mail is invalid.";
inline const std::string kProfileSaved = "Successfully edit user info";
// Ends with a space and no colon; ReadProfileSaveReply appends the store's message right after it.
inline const std::string kProfileFailedPrefix = "Edit profile not success.\rError type ";
inline const std::string kNewPasswordsDiffer = "Confirm password does not matched with the new password.";
inline const std::string kPasswordChanged = "Successfully change password.";
// Shown for every failed change, whatever message the store sent.
inline const std::string kPasswordChangeFailed = "Change password fail";

// The password boxes of a social sign-up, which needs no password.
inline const std::string kNotRequired = "<not required>";

}  // namespace quillby::account
