. /boots/run.sh
run vnotebook init
run tesskar /RD 00 0F
