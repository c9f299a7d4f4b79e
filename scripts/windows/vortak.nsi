; SPDX-License-Identifier: GPL-3.0-or-later
; The installer of Vortak for one Windows user, without administrator rights. scripts/windows/package.sh
; runs makensis on it with -DVERSION=1.2.3.4 -DSTAGE=the packaged folder -DFILES=an include that
; deletes the packaged files one by one -DOUTFILE=the installer's name -DICON=the program's .ico, and
; -DSIGN=a command that signs the file named after it in place, when a certificate is given.
; 64-bit like the program, which no 32-bit Windows could run anyway; Wine without its 32-bit half
; runs it too.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include FileFunc.nsh
!include Sections.nsh

!ifdef SIGN
  ; The uninstaller is written out and signed before it is packed; the installer once it is whole.
  !uninstfinalize '${SIGN} "%1"' = 0
  !finalize '${SIGN} "%1"' = 0
!endif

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

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\vortak.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
; Said on the page itself, not only in the description that shows under the mouse.
!define MUI_COMPONENTSPAGE_TEXT_TOP \
  "Программа удаляется всегда. «Настройки и журнал» удаляет ещё config.ini (с копиями), vortak.log и историю config.history.sqlite (с -wal и -shm) в папке программы и в %LOCALAPPDATA%\Vortak, и папку демо-режима. Файлы очереди остаются."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; A running Vortak holds its files open: Windows would refuse to replace or delete them one by one,
; and going on past that leaves a mixed folder. Every Vortak process, with windows or without, has
; a hidden top-level window of this class (shell/process/TerminationSignals_win.cpp). Silently, the
; answer is Cancel and the exit code 2.
!macro VortakMustNotRun WHAT
  !define /ifndef VORTAK_RUNNING_ID 0
  !define /redef /math VORTAK_RUNNING_ID ${VORTAK_RUNNING_ID} + 1
  check_${VORTAK_RUNNING_ID}:
    FindWindow $0 "VortakSessionEnd"
    StrCmp $0 0 done_${VORTAK_RUNNING_ID}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Закройте Vortak: программа запущена, и ${WHAT} нельзя, пока она работает.$\r$\n$\r$\nЗакройте окна Vortak, его значок в области уведомлений и запуски без окон (vortak-headless.exe), затем нажмите «Повторить»." \
      /SD IDCANCEL IDRETRY check_${VORTAK_RUNNING_ID}
    SetErrorLevel 2
    Quit
  done_${VORTAK_RUNNING_ID}:
!macroend

Section "Vortak" SecProgram
  SectionIn RO
  SetShellVarContext current
  ; Vortak may have been started since the first question.
  !insertmacro VortakMustNotRun "установить её"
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

Section "Ярлык на рабочем столе" SecDesktop
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\Vortak.lnk" "$INSTDIR\vortak.exe"
SectionEnd

Section "un.Vortak"
  SectionIn RO
  SetShellVarContext current
  !insertmacro VortakMustNotRun "удалить её"
  ; An autostart entry left behind would start a program that is gone at every logon.
  DeleteRegValue HKCU "${RUN_KEY}" "Vortak by Ostrel"
  ; File by file rather than the whole folder: the player's config.ini, log and queue files live
  ; beside the program, and the folder may be one the player chose for other things too.
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  Delete "$SMPROGRAMS\Vortak.lnk"
  Delete "$DESKTOP\Vortak.lnk"
  DeleteRegKey HKCU "${UNINST_KEY}"
SectionEnd

; The player's files that the program writes itself, in one folder: config.ini with config.ini.bak
; and what a save interrupted by a crash left behind, the log and its older files, the history with
; its write-ahead files. Queue files are not among them: the player names them, and a *.txt in a
; folder chosen with /D may be anything.
!macro DeletePlayerFiles DIR
  Delete "${DIR}\config.ini*"
  Delete "${DIR}\vortak.log*"
  Delete "${DIR}\config.history.sqlite"
  Delete "${DIR}\config.history.sqlite-wal"
  Delete "${DIR}\config.history.sqlite-shm"
!macroend

; Off by default, and so never in a silent uninstall: the settings hold the player's accounts.
Section /o "un.Настройки и журнал" SecPlayerFiles
  !insertmacro DeletePlayerFiles "$INSTDIR"
  ; The per-user folder where they go when the program's folder cannot be written; it stays when
  ; anything else is in it.
  !insertmacro DeletePlayerFiles "$LOCALAPPDATA\Vortak"
  RMDir "$LOCALAPPDATA\Vortak"
  ; The demo's own folder: its settings, log and history.
  RMDir /r "$APPDATA\Vortak"
SectionEnd

Function .onInit
  !insertmacro VortakMustNotRun "установить её"
FunctionEnd

; /PURGE ticks "Настройки и журнал", for a script that removes everything (silently it is off).
Function un.onInit
  !insertmacro VortakMustNotRun "удалить её"
  ${un.GetParameters} $R0
  ClearErrors
  ${un.GetOptions} $R0 "/PURGE" $R1
  IfErrors keep
    !insertmacro SelectSection ${SecPlayerFiles}
  keep:
FunctionEnd

Section "-un.Folder"
  ; Only when empty: whatever the player keeps there stays, and so does the folder.
  RMDir "$INSTDIR"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Программа, её библиотеки и ярлык в меню «Пуск»"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Ярлык Vortak на рабочем столе"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPlayerFiles} \
    "Удаляет config.ini с учётными записями (и его копии config.ini.*), журнал vortak.log*, историю config.history.sqlite (с -wal и -shm) в папке программы и в %LOCALAPPDATA%\Vortak, настройки демо-режима. Файлы очереди остаются."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
