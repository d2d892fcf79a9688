#!/bin/sh
# Each program's help page speaks of its own platform only: it names none of
# the other platform's tell-tale words, it has its own platform's facts, and
# no mark of the shared source is left in it.
#   help_pages_test.sh WINDOWS_PAGE LINUX_PAGE VERSION
set -u
windows=$1
linux=$2
version=$3
status=0
fail() {
  echo "help_pages_test: $*" >&2
  status=1
}
for page in "$windows" "$linux"; do
  [ -s "$page" ] || { echo "help_pages_test: no $page (build the tavorin_help_pages target)" >&2; exit 1; }
done

# absent PAGE WORD...: none of the words, in any case, is on the page.
absent() {
  page=$1
  shift
  for word in "$@"; do
    grep -F -i -q -e "$word" "$page" && fail "$(basename "$(dirname "$page")") page names '$word'"
  done
}
# present PAGE TEXT...: each text is on the page, line breaks read as spaces.
present() {
  page=$1
  shift
  for text in "$@"; do
    tr '\n' ' ' <"$page" | grep -F -q -e "$text" || fail "$(basename "$(dirname "$page")") page lacks '$text'"
  done
}

absent "$windows" Linux terminal 'tavorin *' '~/' '$XDG' /usr/ /home/ .config Tavorin.conf \
  'file manager' 'Open With' 'desktop entry' 'application menu' partition share/tavorin
absent "$linux" Windows Tavorin.exe registry HKEY_ REG_SZ 'Send To' Explorer 'command prompt' \
  '%TEMP%' '%LOCALAPPDATA%' WinHelp 'C:\' drive 'list box'

present "$windows" 'Tavorin.exe a.jpg b.jpg' 'Send To &gt; Tavorin' 'shell:sendto' \
  'HKEY_CURRENT_USER\Software\Kelvane\Tavorin' '%LOCALAPPDATA%\Kelvane\Tavorin\' \
  "Tavorin $version Help.html" \
  'beach_3.jpg</span>, <span class="name">beach1.jpg</span>, <span class="name">beach-2.jpg' \
  '<span class="name">COM1</span> to <span class="name">COM9</span>'
present "$linux" 'tavorin *.jpg</span> in a terminal' '~/.config/Kelvane/Tavorin.conf' \
  '~/.local/state/Kelvane/Tavorin/' '/usr/local/share/tavorin' 'desktop entry' \
  'beach-2.jpg</span>, <span class="name">beach1.jpg</span>, <span class="name">beach_3.jpg'

for page in "$windows" "$linux"; do
  present "$page" 'id="context-1"' '</html>'
  absent "$page" '<!-- windows -->' '<!-- /windows -->' '<!-- linux -->' '<!-- /linux -->' \
    '@TAVORIN_VERSION@'
done

[ $status = 0 ] && echo "help_pages_test: each page speaks of its own platform"
exit $status
