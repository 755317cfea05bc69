/*
 * Sets up one machine's VGA, timer, PIC and Sound Blaster ports.
 */
#include "platform/devices_install.h"

void install_machine_devices(Machine& machine) {
  install_vga_ports(machine);
  install_timer_ports(machine);
  install_pic_ports(machine);
  install_sound_blaster_ports(machine);
}
