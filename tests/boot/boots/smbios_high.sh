# A table too large for the BIOS segment: SeaBIOS keeps it above 1 MiB, where the tools
# cannot reach it; the backend places the kernel's copy where tesskar's search finds it.
. /boots/run.sh
export PC_BACKEND=hardware
echo "table at $(hexdump -s 24 -n 4 -e '1/4 "%08X"' /sys/firmware/dmi/tables/smbios_entry_point)"
run timeout 40 tesskar /RD 00 00
export VNOTEBOOK=/tmp/captured
run vnotebook capture
run vnotebook get smbios.board
