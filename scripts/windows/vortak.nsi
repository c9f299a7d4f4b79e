; SPDX-License-Identifier: GPL-3.0-or-later
; The installer of Vortak for one Windows user, without administrator rights. scripts/windows/package.sh
; runs makensis on it with -DVERSION=1.2.3.4 -DSTAGE=the packaged folder -DFILES=an include that
; deletes the packaged files one by one -DOUTFILE=the installer's name.
; 64-bit like the program, which no 32-bit Windows could run anyway; Wine without its 32-bit half
; runs it too.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vortak"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "Vortak"
BrandingText "Vortak ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vortak"
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductName" "Vortak"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка Vortak"
VIAddVersionKey /LANG=1049 "CompanyName" "Ostrel"
VIAddVersionKey /LANG=1049 "LegalCopyright" "GPL-3.0-or-later"

!define MUI_FINISHPAGE_RUN "$INSTDIR\vortak.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Section "Vortak"
  SetShellVarContext current
  ; The shortcut's working folder is the output path: the program's own folder, where the player's
  ; queue files are looked for first.
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Vortak.lnk" "$INSTDIR\vortak.exe"

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "Vortak"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "Ostrel"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\vortak.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ; In KiB, as "Apps & features" expects; the packaged files only, not the player's.
  SectionGetSize 0 $0
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.Vortak"
  SectionIn RO
  SetShellVarContext current
  ; An autostart entry left behind would start a program that is gone at every logon.
  DeleteRegValue HKCU "${RUN_KEY}" "Vortak by Ostrel"
  ; File by file rather than the whole folder: the player's config.ini, log and queue files live
  ; beside the program, and the folder may be one the player chose for other things too.
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  Delete "$SMPROGRAMS\Vortak.lnk"
  DeleteRegKey HKCU "${UNINST_KEY}"
SectionEnd

; Off by default, and so never in a silent uninstall: the settings hold the player's accounts.
Section /o "un.Настройки и журнал" SecPlayerFiles
  ; With config.ini.bak and what a save interrupted by a crash left behind.
  Delete "$INSTDIR\config.ini*"
  Delete "$INSTDIR\vortak.log*"
  Delete "$INSTDIR\*.txt"
  ; The per-user folders: the demo's settings and log.
  RMDir /r "$APPDATA\Vortak"
  RMDir /r "$LOCALAPPDATA\Vortak"
SectionEnd

Section "-un.Folder"
  ; Only when empty: whatever the player keeps there stays, and so does the folder.
  RMDir "$INSTDIR"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPlayerFiles} \
    "config.ini с учётными записями, vortak.log и файлы очереди (*.txt) в папке программы, настройки демо-режима"
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
