# A capture of the machine, then every tool's read commands on the machine and on the capture.
. /boots/run.sh
export VNOTEBOOK=/tmp/captured

# `same_trace COMMAND...`: the events the command traces on the machine, then whether it
# traces the same events on the capture.
same_trace() {
    echo "\$ VNOTEBOOK_TRACE=FILE $*"
    PC_BACKEND=hardware VNOTEBOOK_TRACE=/tmp/hardware.trace "$@" </dev/null >/dev/null 2>&1
    PC_BACKEND=virtual VNOTEBOOK_TRACE=/tmp/capture.trace "$@" </dev/null >/dev/null 2>&1
    events /tmp/hardware.trace | tee /tmp/hardware.events
    if events /tmp/capture.trace | cmp -s /tmp/hardware.events -; then
        echo "capture: the same events"
    else
        echo "capture: differs"
        events /tmp/capture.trace
    fi
}

PC_BACKEND=hardware run vnotebook capture
run vnotebook get smbios.present smbios.maker smbios.board rom.signature pci.00:00.0 pci.00:00.0.subsystem pci.01:00.0 pci.01:05.0 pci.01:05.0.subsystem ec.fault fail.5F01 fail.9610.0098 fail.E800 fail.E819 fail.D820 fail.E854.0 fail.EA39.0
same tesskar /RD 00 0F
same tesskar /RE
same dovel
same dovel14
same kordu /Rh 00 0F
for type in SERIAL ASSET MODEL ID SKU MBSN TPM VPRO CHANID WALLPAPER; do
    same kaldor READ $type
done
# A key script on both: the menu's second page, back to the first, and out.
VNOTEBOOK_KEYS="Down Up Esc" same tesskar
grep '^--- screen' /tmp/hardware.screen
# The firmware tools' traces: the same requests and answers on both.
same_trace dovel
same_trace kordu /Rh 00 0F
same_trace kaldor READ SERIAL
