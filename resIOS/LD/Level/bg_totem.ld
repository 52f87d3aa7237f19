{
    "GD": "bg_totem"
}
