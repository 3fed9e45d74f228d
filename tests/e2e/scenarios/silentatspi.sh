# The same with an accessibility bus that never answers.
. "$here/scenarios/silentbus.sh"
silent_variable=AT_SPI_BUS_ADDRESS
silent_which="the accessibility bus"
