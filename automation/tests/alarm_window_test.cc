// get_alarm_data on alert windows of this program, of a second copy of it
// and of another program.
