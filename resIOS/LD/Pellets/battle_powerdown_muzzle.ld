{
    "GD": "battle_powerdown_muzzle"
}
